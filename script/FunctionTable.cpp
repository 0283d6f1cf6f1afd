/*
 * Swaps the built-in table; the new generation makes calls repeat their lookup.
 */
#include "script/FunctionTable.h"

namespace SVM {

void setFunctionTable(FunctionTable* table) {
    detail::g_functionTable = table;
    ++detail::g_functionTableGeneration;
}

}  // namespace SVM

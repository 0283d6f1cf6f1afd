#include "script/FunctionTable.h"

namespace SVM {

namespace {
FunctionTable* g_table = nullptr;
uint64_t g_generation = 1;
}  // namespace

void setFunctionTable(FunctionTable* table) {
    g_table = table;
    ++g_generation;
}
FunctionTable* functionTable() {
    return g_table;
}
uint64_t functionTableGeneration() {
    return g_generation;
}

}  // namespace SVM

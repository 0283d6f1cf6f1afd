#include "script/FunctionTable.h"

namespace SVM {

namespace {
FunctionTable* g_table = nullptr;
}

void setFunctionTable(FunctionTable* table) {
    g_table = table;
}
FunctionTable* functionTable() {
    return g_table;
}

}  // namespace SVM

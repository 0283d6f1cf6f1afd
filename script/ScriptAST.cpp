// Evaluation of expression trees against an evaluation context.
#include "host/core/Log.h"
#include "script/ParseAST.h"

namespace SVM {

namespace {

// Expects left still unresolved, because the name is needed to store under, and right already
// resolved. The stored value is also the result, so an outer assignment can use it in turn.
ValuePtr evaluateAssignment(LexemType op, const ValuePtr& left, const ValuePtr& right,
                            SVMFunctionCallType rightCall, ASTInput& p) {
    if (!left || left->type != ValueType::Variable) {
        host::Log::error("Left side of an assignment is not a name, nothing assigned");
        return nullptr;
    }
    const std::string name = left->getVariableName();
    if (op == LexemType::Operation_Set) {
        // The call on the right started a script thread, so its return value isn't known yet. The
        // context gets the variable to fill in later, and nothing is assigned now.
        if (rightCall == SVMFunctionCallType::ScriptThread) {
            host::Log::warning(
                "Hacky solution to support Return value from script function (works only for set)");
            p.setDelayedReturnTarget(left);
            return nullptr;
        }
        p.setVariable(name, right);
        return right;
    }
    // Compound forms read, combine and store: with x at 5, "x -= 2" reads 5, computes 3 and writes
    // 3 back.
    ValuePtr current = p.getVariable(name);
    const ValuePtr& r = ScriptAST::resolveNullRref(right);
    ValuePtr result;
    // opAdd takes the pointers themselves, so an unset variable reaches it as null. The other
    // three take references and need a real value first.
    if (op == LexemType::Operation_AddTo) {
        result = ScriptValue::opAdd(current, r);
    } else {
        // An unset variable counts as a Null value here.
        if (!current) current = ScriptValue::makeNull();
        if (op == LexemType::Operation_SubTo)
            result = ScriptValue::opSub(*current, *r);
        else if (op == LexemType::Operation_MulTo)
            result = ScriptValue::opMul(*current, *r);
        else
            result = ScriptValue::opDiv(*current, *r);
    }
    p.setVariable(name, result);
    return result;
}

}  // namespace

// One zero shared by all callers. It is static because a reference to it is returned.
const ValuePtr& ScriptAST::NullVariable() {
    static const ValuePtr zero = ScriptValue::makeFloat(0);
    return zero;
}

ValuePtr ScriptAST::evaluateAST(ASTInput& p) const {
    if (!root) return nullptr;
    SVMFunctionCallType callType = SVMFunctionCallType::None;
    return evaluateAST_r(*root, p, callType);
}

// Evaluates children before their parent. A Text node yields a variable that still carries its
// name instead of its value, so callers resolve it when they need the value. callType tells the
// caller how a function call at this very node ran; it is reset first so that other nodes report
// None.
ValuePtr ScriptAST::evaluateAST_r(const ASTNode& node, ASTInput& p, SVMFunctionCallType& callType) {
    callType = SVMFunctionCallType::None;
    switch (node.type) {
        case LexemType::Number:
            return ScriptValue::makeFloat(node.floatValue);
        case LexemType::QuotedText:
            return ScriptValue::makeString(node.stringValue);
        case LexemType::Text:
            return ScriptValue::makeVariable(node.stringValue, &p);
        case LexemType::FunctionCall: {
            // A call without arguments passes a null list, not an empty one.
            if (node.children.empty()) return p.runFunctionCall(node.stringValue, nullptr, callType);
            ValueList args;
            args.reserve(node.children.size());
            for (const ASTNode& child : node.children) {
                SVMFunctionCallType argCall = SVMFunctionCallType::None;
                // Arguments are evaluated left to right and resolved, so the function receives
                // values rather than variable names.
                args.push_back(p.resolveVariable(evaluateAST_r(child, p, argCall)));
            }
            return p.runFunctionCall(node.stringValue, &args, callType);
        }
        default:
            break;
    }
    if (!isBinaryOperator(node.type) || node.children.size() != 2) {
        host::Log::error(std::string("TODO - ") + lexemTypeName(node.type));
        return nullptr;
    }
    // These stay local, so a thread started deeper down isn't reported upwards: "x = f()" can take
    // a delayed return value, but in "x = f() + 1" the addition reports None.
    SVMFunctionCallType leftCall = SVMFunctionCallType::None;
    SVMFunctionCallType rightCall = SVMFunctionCallType::None;
    // Both sides are evaluated before the operator is looked at, so And and Or don't
    // short-circuit: the right side's calls run even when the left side already settles the
    // result.
    ValuePtr left = evaluateAST_r(node.children[0], p, leftCall);
    ValuePtr right = evaluateAST_r(node.children[1], p, rightCall);
    // An assignment keeps its left side unresolved, or evaluateAssignment would lose the name to
    // write to.
    if (!isAssignmentOperator(node.type)) left = p.resolveVariable(left);
    right = p.resolveVariable(right);

    if (isAssignmentOperator(node.type)) return evaluateAssignment(node.type, left, right, rightCall, p);
    return applyOperator(node.type, left, right);
}

ValuePtr ScriptAST::applyOperator(LexemType op, const ValuePtr& left, const ValuePtr& right) {
    const ValuePtr& lp = resolveNullRref(left);
    const ValuePtr& rp = resolveNullRref(right);
    const ScriptValue& l = *lp;
    const ScriptValue& r = *rp;
    switch (op) {
        case LexemType::Operation_Equals:
            // Two null operands count as equal without a comparison. If only one is null, its
            // replacement from resolveNullRref is compared.
            if (!left && !right) return ScriptValue::shared(true);
            return l.myEquals(r);
        case LexemType::Operation_NotEquals:
            if (!left && !right) return ScriptValue::shared(false);
            return ScriptValue::opNot(*l.myEquals(r));
        case LexemType::Operation_Add:
            return ScriptValue::opAdd(lp, rp);
        case LexemType::Operation_Sub:
            return ScriptValue::opSub(l, r);
        case LexemType::Operation_Mul:
            return ScriptValue::opMul(l, r);
        case LexemType::Operation_Div:
            return ScriptValue::opDiv(l, r);
        case LexemType::Operation_Less:
            return ScriptValue::opLess(l, r);
        case LexemType::Operation_More:
            return ScriptValue::opMore(l, r);
        case LexemType::Operation_LessEq:
            return ScriptValue::opLessEq(l, r);
        case LexemType::Operation_MoreEq:
            return ScriptValue::opMoreEq(l, r);
        case LexemType::Operation_And:
            // With one true and one false operand, this gives !(false or true) = false, while Or
            // below gives !(false and true) = true.
            return ScriptValue::makeBool(!(l.isFalse() || r.isFalse()));
        default:  // Operation_Or
            return ScriptValue::makeBool(!(l.isFalse() && r.isFalse()));
    }
}

}  // namespace SVM

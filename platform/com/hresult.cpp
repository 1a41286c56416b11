// English texts for the result codes a person may see.
#include "platform/com/hresult.h"

#include <cstdio>

namespace {

struct CodeText {
    HRESULT code;
    const char* text;
};

// The table is searched in order and the first equal code wins, so each code should appear once.
constexpr CodeText Texts[] = {
    {S_OK, "The operation completed successfully."},
    {S_FALSE, "The operation completed, but returned false."},
    {E_NOTIMPL, "Not implemented."},
    {E_NOINTERFACE, "No such interface supported."},
    {E_POINTER, "Invalid pointer."},
    {E_ABORT, "Operation aborted."},
    {E_FAIL, "Unspecified error."},
    {E_UNEXPECTED, "Catastrophic failure."},
    {E_ACCESSDENIED, "Access is denied."},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, "The parameter is incorrect."},
    {HRESULT_MOD_NOT_FOUND, "The specified module could not be found."},
    {HRESULT_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)."},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class."},
    {REGDB_E_CLASSNOTREG, "Class not registered."},
    {REGDB_E_WRITEREGDB, "Could not write key to registry."},
    {REGDB_E_READREGDB, "Could not read key from registry."},
    {CONNECT_E_NOCONNECTION, "There is no connection for this connection ID."},
    {CONNECT_E_CANNOTCONNECT, "Cannot connect: the sink does not support the outgoing interface."},
    {MK_E_UNAVAILABLE, "Operation unavailable."},
    {CO_E_NOTINITIALIZED, "CoInitialize has not been called."},
    {CO_E_CLASSSTRING, "Invalid class string."},
    {CO_E_DLLNOTFOUND, "DLL for class not found."},
    {CO_E_ERRORINDLL, "Error in the DLL."},
    {STG_E_INVALIDFUNCTION, "Unable to perform requested operation."},
    {STG_E_INVALIDPOINTER, "Invalid pointer error."},
    {TYPE_E_ELEMENTNOTFOUND, "Element not found."},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, "Member not found."},
    {DISP_E_PARAMNOTFOUND, "Parameter not found."},
    {DISP_E_TYPEMISMATCH, "Type mismatch."},
    {DISP_E_UNKNOWNNAME, "Unknown name."},
    {DISP_E_NONAMEDARGS, "No named arguments."},
    {DISP_E_BADVARTYPE, "Bad variable type."},
    {DISP_E_EXCEPTION, "Exception occurred."},
    {DISP_E_OVERFLOW, "Out of present range."},
    {DISP_E_BADINDEX, "Invalid index."},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
    {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional."},
};

} // namespace

// This is a linear search over the table. An unlisted code falls back to hex: HResultFromWin32(2)
// gives "Unknown error 0x80070002".
std::string HResultText(HRESULT hr) {
    for (const auto& entry : Texts)
        if (entry.code == hr)
            return entry.text;
    char buffer[40];
    // The cast to unsigned prints a negative code as its eight hex digits; 24 characters fit the
    // buffer.
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

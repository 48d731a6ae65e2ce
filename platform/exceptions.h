#pragma once
// Exception hierarchy of the program. Log lines show the class name of the exception they report,
// so each class carries the name that those lines print ("Exception", "EDatabaseError", ...).
// Tests: tests/platform/core_test.cpp.
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    void SetMessage(std::string m) { message_ = std::move(m); }
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

#define TAVERNEL_EXCEPTION(Name, Base)                                                                       \
    class Name : public Base {                                                                               \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
        const char* ClassName() const noexcept override { return #Name; }                                    \
    };

TAVERNEL_EXCEPTION(EDatabaseError, Exception)
TAVERNEL_EXCEPTION(EConvertError, Exception)
TAVERNEL_EXCEPTION(EVariantError, Exception)
TAVERNEL_EXCEPTION(EArgumentException, Exception)
TAVERNEL_EXCEPTION(ERangeError, Exception)
TAVERNEL_EXCEPTION(EInOutError, Exception)
TAVERNEL_EXCEPTION(EFOpenError, Exception)
TAVERNEL_EXCEPTION(EAbort, Exception)
TAVERNEL_EXCEPTION(EJSONException, Exception)
TAVERNEL_EXCEPTION(EJSONParseException, EJSONException)
TAVERNEL_EXCEPTION(EInvalidCast, Exception) // a value of another kind than the one asked for
TAVERNEL_EXCEPTION(EXmlError, Exception)
TAVERNEL_EXCEPTION(EHttpError, Exception)
// A property written that has no setter ("Property X is read-only"), a list read past its end
// ("List index out of bounds (N)").
TAVERNEL_EXCEPTION(EPropReadOnly, Exception)
TAVERNEL_EXCEPTION(EListError, Exception)

// Class name and message of any exception, for log lines that report what was caught.
inline const char* ExceptionClassName(const std::exception& e) {
    if (auto* x = dynamic_cast<const Exception*>(&e)) return x->ClassName();
    return "Exception";
}

/*
 * Turns the dynamic type of an object into its bare class name: typeid gives the mangled name, the
 * C++ ABI demangler expands it, and a scan drops the enclosing namespaces.
 */
#include "platform/rtl/System.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace vcl {

namespace detail {

AnsiString ClassNameOf(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, so the owner must release it with free, not
    // delete.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string full = status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
    // The last "::" outside template brackets separates the namespace from the name.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            // For "a::B<c::D>" this sets start to 3, and the result is "B<c::D>".
            start = i + 2;
            ++i;
        }
    }
    return full.substr(start);
}

} // namespace detail

AnsiString TObject::ClassName() const {
    return detail::ClassNameOf(typeid(*this).name());
}

} // namespace vcl

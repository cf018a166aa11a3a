// Event closures: an object and one of its member functions, as the forms library's events are
// ("procedure of object"). Unset is nullptr; two closures are equal when they name the same object and the
// same member function. `TMethod` is the untyped form that the published-property registry and form
// streams pass around; a `Closure<Sig>` converts to and from it.
//
//     Button->OnClick = vcl::MakeMethod(this, &TForm1::Button1Click);
//     if (OnClick) OnClick(this);
//
// Event properties may be declared as Closure<Sig> or as std::function<Sig>; a std::function that holds
// a Closure is still known to the registry by its method.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace vcl {

namespace detail {
struct ClosureProbe {
    void Method();
};
using AnyMemberFunction = void (ClosureProbe::*)();
} // namespace detail

struct TMethod {
    void* Data = nullptr;
    // The member function pointer's bytes (every member function pointer of this ABI has this size).
    alignas(detail::AnyMemberFunction) unsigned char Code[sizeof(detail::AnyMemberFunction)]{};
    // Calls Code on Data; its type depends on the signature. nullptr when the method is unset.
    void (*Invoker)() = nullptr;
    // The signature the method was bound with, e.g. typeid(void(TObject*)).
    const std::type_info* Signature = nullptr;

    bool Assigned() const { return Invoker != nullptr; }
    friend bool operator==(const TMethod& a, const TMethod& b) {
        if (!a.Assigned() || !b.Assigned())
            return a.Assigned() == b.Assigned();
        return a.Data == b.Data && a.Invoker == b.Invoker && std::memcmp(a.Code, b.Code, sizeof a.Code) == 0;
    }
    friend bool operator!=(const TMethod& a, const TMethod& b) { return !(a == b); }
};

template <class Sig> class Closure;

template <class R, class... A> class Closure<R(A...)> {
public:
    using Signature = R(A...);

    Closure() = default;
    Closure(std::nullptr_t) {}

    // Binds `method` of `object`; the method may belong to a base class of the object.
    template <class T, class U>
    requires std::is_base_of_v<U, T> Closure(T* object, R (U::*method)(A...)) {
        Bind<U>(static_cast<U*>(object), method);
    }

    // From an untyped method; one bound with another signature gives an unset closure.
    explicit Closure(const TMethod& m) {
        if (m.Assigned() && m.Signature && *m.Signature == typeid(Signature))
            m_ = m;
    }

    // Calling an unset closure does nothing.
    R operator()(A... args) const {
        if (!m_.Assigned()) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        auto call = reinterpret_cast<R (*)(const TMethod&, A...)>(m_.Invoker);
        return call(m_, std::forward<A>(args)...);
    }

    explicit operator bool() const { return m_.Assigned(); }
    bool operator==(std::nullptr_t) const { return !m_.Assigned(); }
    friend bool operator==(const Closure& a, const Closure& b) { return a.m_ == b.m_; }

    const TMethod& Method() const { return m_; }
    void* Object() const { return m_.Data; }

private:
    template <class U> void Bind(U* object, R (U::*method)(A...)) {
        static_assert(sizeof(method) == sizeof(m_.Code), "member function pointers have one size");
        m_.Data = object;
        std::memcpy(m_.Code, &method, sizeof method);
        m_.Invoker = reinterpret_cast<void (*)()>(&Invoke<U>);
        m_.Signature = &typeid(Signature);
        if (object == nullptr)
            m_ = TMethod{};
    }
    template <class U> static R Invoke(const TMethod& m, A... args) {
        R (U::*method)(A...);
        std::memcpy(&method, m.Code, sizeof method);
        return (static_cast<U*>(m.Data)->*method)(std::forward<A>(args)...);
    }

    TMethod m_;
};

// Binds a member function: Button->OnClick = vcl::MakeMethod(this, &TForm1::Button1Click).
template <class T, class U, class R, class... A>
requires std::is_base_of_v<U, T> Closure<R(A...)> MakeMethod(T* object, R (U::*method)(A...)) {
    return Closure<R(A...)>(object, method);
}

} // namespace vcl

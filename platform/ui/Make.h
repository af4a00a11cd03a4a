#pragma once
// How views and controllers come to life. ui::make<T>(args...) is the only way to build
// one: View and ViewController are abstract until ui::make finishes the class, so
// std::make_shared<T>, new T and a T on the stack do not compile.
//
// After the object is owned by its shared pointer (so weakSelf() works), ui::make runs the
// set-up of every class from the root down to T, each exactly once: a class that needs
// set-up declares a private `void didInit()` and names itself and its base with
// UI_VIEW_CLASS / UI_CONTROLLER_CLASS. The rules are checked when the code compiles:
// - a didInit that is not private is an error (a subclass could call its base's set-up
//   and run it twice);
// - a class that declares didInit without naming itself is an error (its set-up would be
//   missed);
// - a class that names a base other than its nearest named ancestor (itself, a
//   grandparent, a class it does not derive from) is an error: the chain would skip the
//   set-up of the classes in between.
// Named classes live outside functions: the class macros declare a friend, which a class
// inside a function cannot.
#include <memory>
#include <type_traits>
#include <utility>

namespace ui {

namespace detail {
template <class M>
struct SetUpOwner;
template <class C>
struct SetUpOwner<void (C::*)()> {
    using type = C;
};

// Reaches didInit the way a subclass would: true when a subclass could call it.
template <class L>
struct SetUpReachableFromSubclass : L {
    static constexpr bool value = requires { &SetUpReachableFromSubclass::didInit; };
};

// Whether L or a base of L declares didInit, whatever its access: name lookup, which
// comes before access checks, finds two of them and fails.
struct SetUpLookalike {
    void didInit();
};
template <class L>
struct SetUpLookup : L, SetUpLookalike {};
template <class L>
constexpr bool declaresSetUpSomewhere = !requires { &SetUpLookup<L>::didInit; };

// The nearest class above T that names itself. Every naming class declares, through the
// class macros, a friend uiNamedClass(const Self*, NotSelf<Self>) (defined there, so that
// a view class template declares no plain function as its friend); called with a T*,
// overload resolution takes the one of the closest base, and NotSelf rules out T's own.
template <class C>
struct NamedTag {
    using type = C;
};
template <class C>
struct NotSelf {
    template <class X>
        requires(!std::is_same_v<X, C>)
    constexpr NotSelf(NamedTag<X>) {}
};
template <class T>
using NamedAbove = typename decltype(uiNamedClass(static_cast<const T*>(nullptr), NamedTag<T>{}))::type;

// Whether the class macros of T name T itself and, as its base, its nearest named ancestor
// (or an unnamed class between the two).
template <class Self, class T, class Base>
constexpr bool namesItselfAndItsBase() {
    if constexpr (!std::is_same_v<Self, T> || std::is_same_v<T, Base> || !std::is_base_of_v<Base, T>) return false;
    else return std::is_same_v<NamedAbove<T>, typename Base::UiSelf>;
}
}  // namespace detail

// What UI_VIEW_CLASS and UI_CONTROLLER_CLASS declare (View.h, ViewController.h).
#define UI_DETAIL_NAMED_CLASS(Name, Base)                                                                       \
    using UiSelf [[maybe_unused]] = Name;                                                                       \
    using UiBase [[maybe_unused]] = Base;                                                                       \
    friend struct ::ui::SetUp;                                                                                  \
    friend ::ui::detail::NamedTag<Name> uiNamedClass(const Name*, ::ui::detail::NotSelf<Name>) { return {}; }   \
    std::string className() const override {                                                                    \
        static_assert(::ui::detail::namesItselfAndItsBase<std::remove_cvref_t<decltype(*this)>, Name, Base>(), \
                      "the class macro must name the class itself and its nearest named base");                \
        return #Name;                                                                                           \
    }                                                                                                           \
    bool isKindOf(const std::string& n) const override { return n == #Name || Base::isKindOf(n); }

// Runs the set-up chain. Friend of every class that names itself with the class macros.
struct SetUp {
    template <class T>
    static constexpr bool hasSetUp() {
        return requires { &T::didInit; };
    }

    template <class T, class Object>
    static void run(Object& self) {
        if constexpr (std::is_same_v<typename T::UiSelf, T>) {
            if constexpr (!std::is_same_v<typename T::UiBase, T>) run<typename T::UiBase>(self);
            if constexpr (hasSetUp<T>()) {
                using Owner = typename detail::SetUpOwner<decltype(&T::didInit)>::type;
                if constexpr (std::is_same_v<Owner, T>) {
                    static_assert(!detail::SetUpReachableFromSubclass<T>::value,
                                  "didInit must be private: ui::make runs each class's set-up once");
                    self.T::didInit();
                }
            }
        } else {
            // T does not name itself: it must not have set-up of its own, nor may any class
            // between it and the nearest class that names itself.
            using Named = typename T::UiSelf;
            // A didInit that this friend cannot reach belongs to a class that does not
            // name itself.
            static_assert(hasSetUp<T>() || !detail::declaresSetUpSomewhere<T>,
                          "a class with its own didInit must name itself with UI_VIEW_CLASS or UI_CONTROLLER_CLASS");
            if constexpr (hasSetUp<T>()) {
                using Owner = typename detail::SetUpOwner<decltype(&T::didInit)>::type;
                static_assert(std::is_base_of_v<Owner, Named>,
                              "a class with its own didInit must name itself with UI_VIEW_CLASS or UI_CONTROLLER_CLASS");
            }
            run<Named>(self);
        }
    }
};

// The passkey of the one function that ui::make's final class implements.
class MadeByUiMake {
    template <class T>
    friend class Made;
    MadeByUiMake() = default;
};

// The concrete class ui::make builds: T with the abstract hook filled in.
template <class T>
class Made final : public T {
public:
    using T::T;

private:
    void onlyUiMakeBuildsThis(MadeByUiMake) override {}
};

// Builds a view or controller (or any subclass), owned by a shared pointer, and runs its
// set-up chain.
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    std::shared_ptr<T> object = std::make_shared<Made<T>>(std::forward<Args>(args)...);
    SetUp::run<T>(static_cast<T&>(*object));
    return object;
}

}  // namespace ui

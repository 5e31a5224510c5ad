#pragma once

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace basis {

// Why fallible work gave no value: a kind that a caller may act on, and one whole German sentence
// for the user, ending with its full stop. Callers add nothing to the sentence; whoever shows it
// shows it as it is.
struct fehlschlag
{
    enum class art {
        allgemein,   // nothing a caller does differently
        abgebrochen, // its owner ended it
        veraendert,  // a file is another than when it was opened
        ort,         // the place refused it (a folder, a storage): another place may take it
        belegt,      // the place holds what the work would destroy: the sentence asks first
    };
    art wie = art::allgemein;
    QString satz;
};

inline fehlschlag fehlschlagen(QString satz, fehlschlag::art wie = fehlschlag::art::allgemein)
{
    return {wie, std::move(satz)};
}

// The value of fallible work, or the failure (after nonstd::expected, which C++20 lacks): the one
// form in which a room hands back what may go wrong. No out-parameter, no empty text for success.
template <class T>
class [[nodiscard]] ergebnis
{
public:
    // A default value, as std::expected gives: QtConcurrent's map needs one before the results come.
    ergebnis() requires std::is_default_constructible_v<T> : inhalt(std::in_place_index<0>) {}
    ergebnis(T wert) : inhalt(std::in_place_index<0>, std::move(wert)) {}
    ergebnis(fehlschlag f) : inhalt(std::in_place_index<1>, std::move(f)) {}

    bool ok() const { return inhalt.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &operator*() & { return std::get<0>(inhalt); }
    const T &operator*() const & { return std::get<0>(inhalt); }
    T &&operator*() && { return std::get<0>(std::move(inhalt)); }
    T *operator->() { return &std::get<0>(inhalt); }
    const T *operator->() const { return &std::get<0>(inhalt); }

    // Of a success: no failure, an empty sentence.
    const fehlschlag &fehler() const { return ok() ? keiner() : std::get<1>(inhalt); }
    const QString &satz() const { return fehler().satz; }
    fehlschlag::art art() const { return fehler().wie; }

private:
    static const fehlschlag &keiner()
    {
        static const fehlschlag f;
        return f;
    }
    std::variant<T, fehlschlag> inhalt;
};

// Work that gives nothing but may fail.
template <>
class [[nodiscard]] ergebnis<void>
{
public:
    ergebnis() = default;
    ergebnis(fehlschlag f) : f(std::move(f)) {}

    bool ok() const { return !f; }
    explicit operator bool() const { return ok(); }

    const fehlschlag &fehler() const
    {
        static const fehlschlag keiner;
        return f ? *f : keiner;
    }
    const QString &satz() const { return fehler().satz; }
    fehlschlag::art art() const { return fehler().wie; }

private:
    std::optional<fehlschlag> f;
};

} // namespace basis

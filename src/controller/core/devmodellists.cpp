/*
 * Holds the per-model tables and answers whether a code is in one of them. Some lists are the full
 * catalogue less a few codes, others are spelled out, so a code added to the catalogue joins the
 * first kind by itself and must be added to the second kind by hand. contains() goes through
 * list(), which maps a number to its table. The large-matrix tests and the display names keep
 * tables of their own, which a new model may need too.
 */
#include "devmodellists.h"

#include <QHash>

namespace {

// Every model code the controller knows.
const QStringList kAllModels = {
    QStringLiteral("4917"),           QStringLiteral("4951"),     QStringLiteral("4983"),
    QStringLiteral("bridgebox_4i4o"), QStringLiteral("kPan"),     QStringLiteral("kvr0808"),
    QStringLiteral("kvr0808p"),       QStringLiteral("kvr08d"),   QStringLiteral("kvr1616"),
    QStringLiteral("kvr1616p"),       QStringLiteral("kvr208"),   QStringLiteral("kvr208a"),
    QStringLiteral("kvr232"),         QStringLiteral("lt458a"),   QStringLiteral("pillarcone"),
    QStringLiteral("pyx2"),           QStringLiteral("pyx2d"),    QStringLiteral("pyx2dp"),
    QStringLiteral("pyx4"),           QStringLiteral("pyx4d"),    QStringLiteral("pyx4da"),
    QStringLiteral("pyx4dp"),         QStringLiteral("pyxb16"),   QStringLiteral("pyxb16d"),
    QStringLiteral("pyxb32"),         QStringLiteral("pyxb8"),    QStringLiteral("pyxb8d"),
    QStringLiteral("pyxb8dp"),        QStringLiteral("pyxu16"),   QStringLiteral("pyxu16d"),
    QStringLiteral("pyxu32"),         QStringLiteral("pyxu8d"),   QStringLiteral("pyxu8dp"),
    QStringLiteral("pyxule"),         QStringLiteral("q1024c0d"), QStringLiteral("q128c0d"),
    QStringLiteral("q128c0dz"),       QStringLiteral("q1536c0d"), QStringLiteral("q256c0d"),
    QStringLiteral("q256c0dz"),       QStringLiteral("q512c0"),   QStringLiteral("q512c0d"),
    QStringLiteral("q512c0dz"),       QStringLiteral("vPcmDock"), QStringLiteral("wbt24"),
    QStringLiteral("wbt2d")};

// Works on a copy, so the catalogue stays whole; an excluded code that is not in it removes
// nothing.
QStringList allExcept(std::initializer_list<const char *> excluded)
{
    QStringList result = kAllModels;
    for (const char *code : excluded)
        result.removeAll(QLatin1String(code));
    return result;
}

// The codes are not checked against the catalogue: a misspelled one is stored and simply never
// matches.
QStringList codes(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *code : list)
        result.append(QLatin1String(code));
    return result;
}

} // namespace

// Statics of one file are initialised from top to bottom, so kAllModels has to stay above these
// lists; below them it would still be empty here.
const QStringList DevModelLists::modelList0 = allExcept({"kPan"});
// The catalogue's 46 codes less these three leave 43.
const QStringList DevModelLists::modelList1 = allExcept({"kPan", "lt458a", "vPcmDock"});
const QStringList DevModelLists::modelList2 =
    codes({"kvr08d", "kvr208", "kvr208a", "kvr232", "pillarcone", "pyxb16d", "pyxb8d", "pyxu16d", "pyxu8d"});
const QStringList DevModelLists::modelList3 = codes({"bridgebox_4i4o", "kvr208", "kvr208a", "kvr232"});
const QStringList DevModelLists::modelList4 = allExcept({"kPan", "vPcmDock"});
// Same content as modelList4 but a separate list, so packet time and PTP settings can be changed
// independently.
const QStringList DevModelLists::modelList5 = allExcept({"kPan", "vPcmDock"});
// modelList3 plus kvr08d, which has the preamp controls but no changeable sample rate.
const QStringList DevModelLists::modelList6 =
    codes({"bridgebox_4i4o", "kvr08d", "kvr208", "kvr208a", "kvr232"});
const QStringList DevModelLists::modelList7 = codes({"bridgebox_4i4o", "kvr0808", "kvr0808p", "kvr08d",
                                                     "kvr1616", "kvr1616p", "kvr208", "kvr208a", "kvr232"});
const QStringList DevModelLists::modelList8 = allExcept({"kPan", "vPcmDock"});
// Variants are listed one by one because matching is exact: pyx2d is here and pyx2 is not. q512c0
// is in modelList11 but not here.
const QStringList DevModelLists::modelList9 =
    codes({"4917",    "kPan",     "kvr0808",  "kvr0808p",   "kvr08d",   "kvr1616", "kvr1616p", "kvr208",
           "kvr208a", "kvr232",   "lt458a",   "pillarcone", "pyx2d",    "pyx2dp",  "pyx4d",    "pyx4da",
           "pyx4dp",  "pyxb16d",  "pyxb8d",   "pyxb8dp",    "pyxu16d",  "pyxu8d",  "pyxu8dp",  "q1024c0d",
           "q128c0d", "q128c0dz", "q1536c0d", "q256c0d",    "q256c0dz", "q512c0d", "q512c0dz", "wbt2d"});
const QStringList DevModelLists::modelList10 =
    codes({"4917",    "4951",   "4983",    "kvr08d", "pyx2",    "pyx2d",   "pyx2dp", "pyx4",
           "pyx4d",   "pyx4da", "pyx4dp",  "pyxb16", "pyxb16d", "pyxb32",  "pyxb8",  "pyxb8d",
           "pyxb8dp", "pyxu16", "pyxu16d", "pyxu32", "pyxu8d",  "pyxu8dp", "pyxule", "wbt24"});
// Not interchangeable with isLargeMatrixCode(): besides the nine codes that function looks for,
// this list holds 4917 and kPan, for which it returns false.
const QStringList DevModelLists::modelList11 =
    codes({"4917", "kPan", "q1024c0d", "q128c0d", "q128c0dz", "q1536c0d", "q256c0d", "q256c0dz", "q512c0",
           "q512c0d", "q512c0dz"});

// The result is a reference, so an n out of range gets a static empty list. Another list needs
// both an entry in the array, at the position of its number, and a higher bound.
const QStringList &DevModelLists::list(int n)
{
    static const QStringList none;
    static const QStringList *const lists[] = {&modelList0, &modelList1, &modelList2,  &modelList3,
                                               &modelList4, &modelList5, &modelList6,  &modelList7,
                                               &modelList8, &modelList9, &modelList10, &modelList11};
    return n >= 0 && n < 12 ? *lists[n] : none;
}

// Takes the code, not the display name: modelList3 holds "kvr208", but "KVR208" is not found.
bool DevModelLists::contains(int n, const QString &model)
{
    return list(n).contains(model, Qt::CaseSensitive);
}

// Ignoring case lets the display names of these models match too, as with "Q256C0DZ". That text
// already matches at q256c0d, since the shorter code is part of it.
bool DevModelLists::isLargeMatrixCode(QString model)
{
    static const char *const codes[] = {"q128c0d", "q128c0dz", "q256c0d",  "q256c0dz", "q512c0",
                                        "q512c0d", "q512c0dz", "q1024c0d", "q1536c0d"};
    for (const char *code : codes) {
        if (model.contains(QLatin1String(code), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The dash belongs to the match: "Q128C32D-7" is accepted, while "Q128C32D" and the model code
// "q128c0d" are not. The text may stand anywhere in the name, not just at its start.
bool DevModelLists::isLargeMatrixName(QString text)
{
    static const char *const prefixes[] = {"Q1536C32D-", "Q128C32D-", "Q256C32D-", "Q512C32D-", "Q1024C32D-"};
    for (const char *prefix : prefixes) {
        if (text.contains(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString DevModelLists::modelDisplayName(const QString &model)
{
    // Built once, on the first call; the language makes that initialisation thread-safe.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const char *code :
             {"kvr208",   "kvr208a",  "lt458a",  "pyx2",     "pyx2d",    "pyx2dp",  "pyx4",    "pyx4d",
              "pyx4dp",   "pyx4da",   "pyxu16",  "pyxu16d",  "pyxu32",   "kvr232",  "kvr08d",  "pyxb8d",
              "pyxb8dp",  "pyxb8",    "pyxb16",  "pyxb16d",  "pyxb32",   "pyxu8d",  "pyxu8dp", "q1536c0d",
              "wbt24",    "wbt2d",    "q512c0",  "q1024c0d", "q512c0d",  "q128c0d", "q256c0d", "q128c0dz",
              "q256c0dz", "q512c0dz", "kvr1616", "kvr0808",  "kvr1616p", "kvr0808p"})
            h.insert(QLatin1String(code), QString::fromLatin1(code).toUpper());
        // These five have names that upper-casing the code would not give.
        h.insert(QStringLiteral("bridgebox_4i4o"), QStringLiteral("BRB4"));
        h.insert(QStringLiteral("vPcmDock"), QStringLiteral("VPX"));
        h.insert(QStringLiteral("pyxule"), QStringLiteral("PYXU8"));
        h.insert(QStringLiteral("pillarcone"), QStringLiteral("PillarCone"));
        h.insert(QStringLiteral("4917"), QStringLiteral("HVT19"));
        return h;
    }();
    // 4951, 4983 and kPan have no entry and are shown as they are. A display name is no key
    // either, so applying this twice changes nothing more.
    return names.value(model, model);
}

// Both comparisons are case-sensitive, and any other text, an empty one included, gives true.
bool DevModelLists::isNotVirtualCard(const QString &model)
{
    return model != QLatin1String("vPcmDock") && model != modelDisplayName(QStringLiteral("vPcmDock"));
}

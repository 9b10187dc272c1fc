/*
 * Composes, splits and checks the names programs are stored under. A stored name is tested for its
 * shape first and its number second, and one that passes both can stand for a slot; user names
 * have a separate rule of length and characters. The functions work on their arguments alone.
 */
#include "dsp/programs/core/programnames.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// ASCII digits only: QChar::isDigit() also takes digits of other scripts, which would break the
// arithmetic in programSlotNumber().
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString programSlotName(int slot, const QString &userName)
{
    return QStringLiteral("%1_").arg(slot, 2, 10, QLatin1Char('0')) + userName;
}

bool hasSlotForm(const QString &storedName)
{
    return storedName.size() > 3 && storedName.at(2) == QLatin1Char('_');
}

// "05_hall" gives 0 * 10 + 5 = 5. "00_hall" gives 0 as well, so 0 cannot tell a zero from a
// missing number.
int programSlotNumber(const QString &storedName)
{
    if (storedName.size() < 2 || !isDigit(storedName.at(0)) || !isDigit(storedName.at(1)))
        return 0;
    return (storedName.at(0).unicode() - '0') * 10 + (storedName.at(1).unicode() - '0');
}

QString programUserName(const QString &storedName)
{
    return storedName.mid(3);
}

bool isSlotProgramName(const QString &storedName)
{
    if (!hasSlotForm(storedName))
        return false;
    const int slot = programSlotNumber(storedName);
    return slot >= kFirstProgramSlot && slot <= kLastProgramSlot;
}

ProgramNameProblem checkProgramName(const QString &name)
{
    // \z, not $: "$" would also take a name that ends in a line break.
    static const QRegularExpression rule(QStringLiteral("\\A[0-9a-zA-Z_-]{1,40}\\z"));
    // Empty and overlong names are sorted out before the pattern, which would report both as bad
    // characters.
    if (name.isEmpty())
        return ProgramNameProblem::Empty;
    if (name.size() > kMaxProgramNameLength)
        return ProgramNameProblem::TooLong;
    if (!rule.match(name).hasMatch())
        return ProgramNameProblem::BadCharacters;
    return ProgramNameProblem::None;
}

bool isAcceptedSingleFileName(const QString &name)
{
    return isValidProgramName(name);
}

bool isAcceptedListFileName(const QString &name)
{
    return isSlotProgramName(name) && isValidProgramName(programUserName(name));
}

QString sameSlotName(const QStringList &slotNames, const QString &storedName)
{
    // The whole "NN_" prefix: a shorter one ("1") would also match slots 10 to 19.
    if (!hasSlotForm(storedName))
        return QString();
    const QString prefix = storedName.left(3);
    for (const QString &name : slotNames) {
        if (name.startsWith(prefix))
            return name;
    }
    return QString();
}

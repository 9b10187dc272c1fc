/*
 * Matches device replies to the newest lock or password change sent. Each sent method records the
 * request twice under its kind: the value to compare goes to m_waits, and what is needed once the
 * answer comes goes to m_follow. take works out the kind and value of a reply, asks m_waits
 * whether it ends a wait, and only then uses up the m_follow entry.
 */
#include "lockchanges.h"

#include <optional>

namespace {

const QString kDspWord = QStringLiteral("dspSetLock");
const QString kDevWord = QStringLiteral("setLock");
const QString kPassword = QStringLiteral("setPassword");

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Words are compared by what they mean: the device may write them in another form.
QString devMeaning(const QString &word)
{
    // Reading and rewriting the word gives one spelling per meaning: "65538" and "0x10000" both
    // become "0x10002".
    const LockWords::DevCodes codes = LockWords::readDevWord(word);
    return LockWords::devWord(codes.routeLock, codes.devLock);
}

QString dspMeaning(const QString &word)
{
    // Read as a "getLock" reply so that a word without bit 0 is always 0; the meaning then does
    // not depend on the record's present code.
    return LockWords::dspWord(LockWords::readDspWord(word, LockWords::DspSource::GetLockReply, 0));
}

} // namespace

void LockChanges::sentDspWord(const QString &dspWord, const QString &password, const QString &devWord,
                              int opening)
{
    m_waits.sent(kDspWord, dspMeaning(dspWord));
    // insert replaces the entry of an earlier request of this kind, in step with the newest one
    // waiting.
    m_follow.insert(kDspWord, Follow{opening, password, devWord});
}

void LockChanges::sentDevWord(const QString &devWord, int opening)
{
    m_waits.sent(kDevWord, devMeaning(devWord));
    m_follow.insert(kDevWord, Follow{opening, QString(), QString()});
}

void LockChanges::sentPassword(const QString &newPassword, int opening)
{
    m_waits.sent(kPassword, newPassword);
    m_follow.insert(kPassword, Follow{opening, QString(), QString()});
}

LockChanges::Answer LockChanges::take(const QJsonObject &reply, int currentDspLock)
{
    Answer a;
    const QString ops = text(reply, "ops");
    const bool dsp = text(reply, "uiTag") == QLatin1String("dspUiTag");
    a.succ = text(reply, "result") == QLatin1String("succ");
    a.reason = text(reply, "reason");
    const QString val = text(reply, "val");

    QString kind;
    // Stays unset when the reply has no usable value, which is different from an empty text.
    std::optional<QString> value;
    if (ops == QLatin1String("setLock")) {
        kind = dsp ? kDspWord : kDevWord;
        // A refusal carries the word the device keeps, which may be an older request's.
        if (a.succ && reply.contains(QLatin1String("val")))
            value = dsp ? dspMeaning(val) : devMeaning(val);
    } else if (ops == QLatin1String("setPassword") && !dsp && reply.contains(QLatin1String("isByself"))) {
        // The program's probe carries no "isByself".
        kind = kPassword;
        if (reply.contains(QLatin1String("new")))
            value = text(reply, "new");
    } else {
        // kind is still None here, though succ and reason are already filled; callers must look at
        // kind first.
        return a;
    }
    const std::optional<QString> given = m_waits.take(kind, value);
    if (!given)
        return a;
    // Without a word of its own the answer gives the one the request sent.
    const QString word = reply.contains(QLatin1String("val")) ? val : *given;
    // Taken only after the wait matched, so a reply to an older request leaves the newer one's
    // opening and password in place.
    const Follow follow = m_follow.take(kind);
    a.opening = follow.opening;
    if (kind == kDspWord) {
        a.kind = Kind::DspWord;
        a.dspLock = LockWords::readDspWord(word, LockWords::DspSource::SetLockReply, currentDspLock);
        a.password = follow.password;
        a.devWord = follow.devWord;
    } else if (kind == kDevWord) {
        a.kind = Kind::DevWord;
        a.codes = LockWords::readDevWord(word);
    } else {
        a.kind = Kind::Password;
    }
    return a;
}

void LockChanges::clear()
{
    // Both go together, as take pairs them by kind. The opening count runs on, so a number from
    // before is not given out again.
    m_waits.clear();
    m_follow.clear();
}

#pragma once

#include "core/newestrequests.h"
#include "devicewindow/core/lockwords.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

// The lock and password changes of one device window that wait for the device's answer: the DSP
// lock word (its "succ" sends the device word), the device lock word and the password. The newest
// of each kind waits with no time limit, also after the user left the dialog, until its answer
// comes, the window closes or the device goes (clear). Answers are matched on their parsed
// fields: an answer carrying the word or password of an older request of its kind is that
// request's and changes nothing. Each wait keeps the opening of the dialog it was sent from, so
// that a late answer to an earlier opening does not close the one now open.
class LockChanges
{
public:
    enum class Kind { None, DspWord, DevWord, Password };

    struct Answer
    {
        Kind kind = Kind::None; // None: no change of ours waits for this reply
        bool succ = false;
        QString reason;  // of a refusal
        int opening = 0; // the opening of the dialog the request was sent from
        // DspWord taken with "succ": the DSP code the record takes, and the device word that
        // follows with the password typed for the DSP word.
        int dspLock = 0;
        QString password;
        QString devWord;
        // DevWord taken with "succ": the codes the record takes.
        LockWords::DevCodes codes;
    };

    // The dialog opens again; gives the number of this opening.
    int open() { return ++m_opening; }
    int opening() const { return m_opening; }

    void sentDspWord(const QString &dspWord, const QString &password, const QString &devWord, int opening);
    void sentDevWord(const QString &devWord, int opening);
    void sentPassword(const QString &newPassword, int opening);

    // Whether reply answers a change of ours; it ends that wait. currentDspLock is the record's
    // DSP code, which a DSP word without bit 0 leaves as it is.
    Answer take(const QJsonObject &reply, int currentDspLock);

    void clear();

private:
    struct Follow
    {
        int opening = 0;
        QString password; // the DSP word's, for the device word after it
        QString devWord;
    };

    NewestRequests m_waits;
    QHash<QString, Follow> m_follow; // by kind, for the newest request of it
    int m_opening = 0;
};

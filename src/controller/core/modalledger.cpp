/*
 * Tracks the running modal loops in one list and the windows waiting for deletion in another.
 * open() adds a loop and close() removes it by token, after which releaseIdle() deletes the
 * pending windows that have no loop left inside. deferDelete() puts a window on the pending list
 * and asks its loops to end. The questions about what lies inside a window are answered by
 * entriesWithin().
 */
#include "modalledger.h"

#include <QLoggingCategory>

#include <algorithm>
#include <functional>

Q_LOGGING_CATEGORY(lcModal, "tl.modal")

ModalLedger &ModalLedger::instance()
{
    static ModalLedger ledger;
    return ledger;
}

bool ModalLedger::within(const QObject *obj, const QObject *root)
{
    if (!root)
        return false;
    // The walk starts at obj itself, so an object lies within itself; a null obj gives false.
    for (const QObject *o = obj; o; o = o->parent()) {
        if (o == root)
            return true;
    }
    return false;
}

ModalLedger::Token ModalLedger::open(QObject *owner, QObject *held, std::function<void()> end)
{
    // Tokens count up from 1 and are not list positions, since positions shift when an entry is
    // removed.
    const Token token = m_next++;
    m_entries.append({token, owner, held, std::move(end)});
    return token;
}

QList<int> ModalLedger::entriesWithin(const QObject *root, QList<const QObject *> *holders) const
{
    QList<const QObject *> roots{root};
    QList<int> inside;
    // A loop run by a dialog that an inner loop holds is inside too, however deep.
    bool grew = root != nullptr;
    // Passes repeat until one finds nothing new. If window W runs dialog D, and D runs chooser C,
    // the entry of W adds D to the roots, and only then does the entry owned by D match.
    while (grew) {
        grew = false;
        for (int i = m_entries.size() - 1; i >= 0; --i) {
            const Entry &e = m_entries.at(i);
            if (!e.owner || inside.contains(i))
                continue;
            for (const QObject *r : qAsConst(roots)) {
                if (within(e.owner, r)) {
                    inside.append(i);
                    if (e.held)
                        roots.append(e.held);
                    grew = true;
                    break;
                }
            }
        }
    }
    // Later passes append out of order. A higher index means a later loop, so descending order
    // puts the innermost first.
    std::sort(inside.begin(), inside.end(), std::greater<int>());
    if (holders)
        *holders = roots;
    return inside;
}

void ModalLedger::close(Token token)
{
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries.at(i).token == token) {
            m_entries.removeAt(i);
            break;
        }
    }
    releaseIdle();
}

bool ModalLedger::running(const QObject *root) const
{
    return root && !entriesWithin(root).isEmpty();
}

void ModalLedger::endWithin(const QObject *root)
{
    // Copies: an end may run code that opens or closes entries.
    QList<std::function<void()>> ends;
    for (int i : entriesWithin(root)) {
        if (m_entries.at(i).end)
            ends.append(m_entries.at(i).end);
    }
    for (const auto &end : ends)
        end();
}

bool ModalLedger::deferDelete(QObject *root)
{
    if (!root)
        return false;
    m_pending.erase(
        std::remove_if(m_pending.begin(), m_pending.end(), [](const Doomed &d) { return !d.root; }),
        m_pending.end());
    for (const Doomed &d : qAsConst(m_pending)) {
        if (d.root == root)
            return true;
    }
    if (!running(root))
        return false;
    qCInfo(lcModal) << "closed while a modal loop runs inside it; deleted once the loop returns:"
                    << root->metaObject()->className() << root->objectName();
    // The entry must be in place before endWithin(): an end() that leads straight to close() runs
    // releaseIdle(), which has to find root here.
    m_pending.append({root, false});
    endWithin(root);
    return true;
}

bool ModalLedger::closing(const QObject *obj) const
{
    for (const Doomed &d : m_pending) {
        if (!d.root)
            continue;
        QList<const QObject *> holders;
        // The holders include the root itself, so the answer stays true after the last loop has
        // returned and until the deletion happens.
        entriesWithin(d.root, &holders);
        for (const QObject *h : qAsConst(holders)) {
            if (within(obj, h))
                return true;
        }
    }
    return false;
}

int ModalLedger::pendingCount() const
{
    int n = 0;
    for (const Doomed &d : m_pending)
        n += d.root ? 1 : 0;
    return n;
}

void ModalLedger::releaseIdle()
{
    for (int i = m_pending.size() - 1; i >= 0; --i) {
        Doomed &d = m_pending[i];
        if (!d.root) {
            m_pending.removeAt(i);
            continue;
        }
        // An entry already asked for is kept until its pointer turns null, so deleteLater is
        // called once while closing() still sees it.
        if (d.deleteAsked || running(d.root))
            continue;
        d.deleteAsked = true;
        // Called from the frame a loop returned to: the deletion waits until that frame has
        // returned to the loop it came from.
        d.root->deleteLater();
    }
}

#pragma once

#include <QRandomGenerator>
#include <QString>

// Random fixed link-local addresses "169.254.a.b/16" with a and b in 2..253. Each window keeps
// its own generator, seeded from the system's entropy, so devices set in the same second still
// get different addresses.
class LinkLocalAddress
{
public:
    LinkLocalAddress();
    // A repeatable sequence, for tests.
    explicit LinkLocalAddress(quint32 seed);

    QString next();
    // The address of two raw draws: each octet is draw mod 252 + 2.
    static QString fromDraws(quint32 a, quint32 b);

private:
    QRandomGenerator m_generator;
};

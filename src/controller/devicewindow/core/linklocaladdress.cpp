/*
 * Makes random link-local address texts, two generator draws for each address.
 */
#include "linklocaladdress.h"

LinkLocalAddress::LinkLocalAddress()
    : m_generator(QRandomGenerator::securelySeeded())
{}

LinkLocalAddress::LinkLocalAddress(quint32 seed)
    : m_generator(seed)
{}

QString LinkLocalAddress::next()
{
    // Drawn in separate statements because C++ leaves the evaluation order of arguments open; a
    // seed must repeat its sequence.
    const quint32 a = m_generator.generate();
    const quint32 b = m_generator.generate();
    return fromDraws(a, b);
}

QString LinkLocalAddress::fromDraws(quint32 a, quint32 b)
{
    return QStringLiteral("169.254.%1.%2/16").arg(a % 252 + 2).arg(b % 252 + 2);
}

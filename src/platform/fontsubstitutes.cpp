/*
 * Registers replacement families in QFont's application-wide substitution table, which Qt consults
 * when a requested family is not installed. List order is preference order.
 */
#include "fontsubstitutes.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutes()
{
    const QStringList cjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                             QStringLiteral("Liberation Sans")};
    // Reversed preference: Latin names try Liberation Sans first and keep the CJK font for Chinese
    // text.
    const QStringList latin = {QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), cjk);
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), cjk);
    QFont::insertSubstitutions(QStringLiteral("黑体"), cjk);
    QFont::insertSubstitutions(QStringLiteral("SimHei"), cjk);
    QFont::insertSubstitutions(QStringLiteral("Arial"), latin);
    // One form names its log font "Arail".
    QFont::insertSubstitutions(QStringLiteral("Arail"), latin);
}

#pragma once

#include "app/appglobals.h"
#include "platform/fontsubstitutes.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

// The screens the windows are checked on, as the program scales for them (newAdjScale and
// newAdjFontScale at 96 DPI: the width, at most 16:9 of the height, / 1280 / 1.5).
namespace ScreenScales {

constexpr double k1920x1080 = 1.0;
constexpr double k1366x768 = 0.711;

// Columns "scale" and "chinese": a row for each screen in each language.
inline void addRows()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("1920x1080, chinese") << k1920x1080 << true;
    QTest::newRow("1920x1080, english") << k1920x1080 << false;
    QTest::newRow("1366x768, chinese") << k1366x768 << true;
    QTest::newRow("1366x768, english") << k1366x768 << false;
}

} // namespace ScreenScales

// Lays a screen's scaling, the program's fonts and the language's texts for the widgets a test
// makes in its lifetime, and puts the scaling back however the test ends.
class ScaledScreen
{
public:
    explicit ScaledScreen(double scale) : m_oldScale(newAdjScale), m_oldFontScale(newAdjFontScale)
    {
        installFontSubstitutes(); // the program's fonts, as it starts
        newAdjScale = newAdjFontScale = scale;
    }
    ScaledScreen(double scale, bool chinese) : ScaledScreen(scale)
    {
        m_textsLoaded = m_texts.load(QCoreApplication::applicationDirPath() +
                                     (chinese ? QStringLiteral("/qt_cn.qm") : QStringLiteral("/qt_en.qm")));
        if (m_textsLoaded)
            QCoreApplication::installTranslator(&m_texts);
    }
    ~ScaledScreen()
    {
        if (m_textsLoaded)
            QCoreApplication::removeTranslator(&m_texts);
        newAdjScale = m_oldScale;
        newAdjFontScale = m_oldFontScale;
    }
    ScaledScreen(const ScaledScreen &) = delete;
    ScaledScreen &operator=(const ScaledScreen &) = delete;

    // Whether the language's texts were found beside the test.
    bool textsLoaded() const { return m_textsLoaded; }

private:
    const double m_oldScale;
    const double m_oldFontScale;
    QTranslator m_texts;
    bool m_textsLoaded = false;
};

#pragma once

#include <QColor>
#include <QProgressBar>

// A progress bar whose text stays readable wherever it stands: drawn in one colour over the filled
// part and in another over the rest.
class TwoToneProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit TwoToneProgressBar(QWidget *parent = nullptr);

    void setTextColors(const QColor &onFilled, const QColor &onEmpty);
    QColor textOnFilled() const { return m_onFilled; }
    QColor textOnEmpty() const { return m_onEmpty; }
    // The filled part of the bar, in widget coordinates (empty when nothing is filled).
    QRect filledRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_onFilled = Qt::white;
    QColor m_onEmpty = QColor(40, 40, 48);
};

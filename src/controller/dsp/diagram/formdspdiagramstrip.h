#pragma once

#include <QPointer>
#include <QSpacerItem>
#include <QWidget>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The diagram's pictures (lamps, "+", link) from the library's resources.
void initDiagramResources();

// The room before one block of a chain: the row draws the chain's line across it, and in the
// custom editor it holds the block's "+", made when the editor first needs it. Like a spacer it
// never takes a share of spare width.
class ChainGap : public QSpacerItem
{
public:
    ChainGap();
    void setGeometry(const QRect &rect) override;
    // False when the width is already w; the caller invalidates the layout otherwise.
    bool setWidth(int w);
    QPushButton *addButton() const { return m_add; }
    void setAddButton(QPushButton *add);

private:
    void placeAdd();
    QPointer<QPushButton> m_add;
};

// What the input and output strips share: the named widgets the page fills, the name check and
// the link question.
class DiagramStripBase : public QWidget
{
    Q_OBJECT

public:
    QWidget *signalWidget = nullptr;
    QLabel *group_label = nullptr;
    QPushButton *signal_bt = nullptr;
    QLabel *num_label = nullptr;
    QLineEdit *name_le = nullptr;
    QLabel *label = nullptr;
    QPushButton *addButton = nullptr;
    QWidget *fix_widget = nullptr;
    QPushButton *mute_bt = nullptr;
    QPushButton *reverse_bt = nullptr;
    QPushButton *gain_bt = nullptr;
    QFrame *Line_4 = nullptr;
    QWidget *widget = nullptr; // lower bar
    QPushButton *link_bt = nullptr;

    void setLinked(bool linked);
    bool linked() const { return isLinked; }
    // The upper row, into which the page puts block buttons.
    QBoxLayout *rowLayout() const;
    QWidget *rowWidget() const { return m_upper; }
    // How far the chain starts from the strip's fixed end (left for inputs, right for outputs).
    int chainOffset() const;
    // Where the first block goes in the row's layout.
    int chainStart() const { return m_isInput ? 3 : 4; }
    // Rules for the blocks' looks (property "blockLook"), kept in the row's style sheet so that
    // the sheet is read once per row and not once per block.
    void setChainRules(const QString &rules);
    // The rules for the present scale.
    static const QString &chainRules();
    // The chain's line runs from the strip's fixed end to the far side of lastBlock (none when
    // null or not shown: the custom editor's "+" sit in the gaps then).
    void setChainLine(QWidget *lastBlock, bool shown);
    int minStripWidth();
    int signalWidgetWidth() const;
    int bottomBarHeight() const;
    // Message of the name rule for a typed name (empty when it is valid).
    static QString nameError(const QString &name);

signals:
    void signals_hasFocus(bool hasFocus, QString name, QString text);
    void signals_errorText(QString text);
    void signals_link(int beginIndex, int endIndex, int inOrOut, bool isLink);

public slots:
    void on_name_le_textEdited(QString name);
    void on_link_bt_clicked();

protected:
    DiagramStripBase(bool isInput, QWidget *parent);
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void buildCommon();
    void finishStyle();
    void retranslate();
    bool kindEditable() const;

    const bool m_isInput;
    bool isLinked = false;
    QHBoxLayout *m_row = nullptr;
    QWidget *m_upper = nullptr;
    QPointer<QWidget> m_lineEnd;
    bool m_lineShown = false;
    QString m_chainRules;
    void paintChainLine();
    QFrame *Line_3 = nullptr;
    QFrame *Line = nullptr;
};

class FormDspDiagramInput : public DiagramStripBase
{
    Q_OBJECT

public:
    explicit FormDspDiagramInput(QWidget *parent = nullptr);

    QWidget *ctrl_widget = nullptr;
    QPushButton *ctrl_bt = nullptr;
    QPushButton *agc_bt = nullptr;
    QPushButton *ans_bt = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;

    void showNodeButtons(bool visible, const QString &text, bool withAgcAns);
    int ctrlWidgetWidth();
};

class FormDspDiagramOutput : public DiagramStripBase
{
    Q_OBJECT

public:
    explicit FormDspDiagramOutput(QWidget *parent = nullptr);
};

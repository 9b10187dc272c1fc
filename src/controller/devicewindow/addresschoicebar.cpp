#include "addresschoicebar.h"

#include "app/appglobals.h"
#include "core/deviceaccount.h"
#include "pvo_lib/DevManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFocusEvent>
#include <QPointer>
#include <QPushButton>

AddressChoiceBar::AddressChoiceBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("addressChoiceBar"));
    setAttribute(Qt::WA_StyledBackground);
    const double s = newAdjScale;
    // Scoped by name: nothing of it reaches the pages or the dialogs the window opens.
    setStyleSheet(QStringLiteral("#addressChoiceBar{background-color:rgba(92, 64, 16, 1);}"
                                 "#addressChoiceText{color:white;background:transparent;}"
                                 "QPushButton#addressChoice0,QPushButton#addressChoice1{color:white;"
                                 "background-color:rgba(48, 49, 54, 1);border:1px solid #a0a0a0;"
                                 "border-radius:%1px;padding:%1px %2px;}"
                                 "QPushButton#addressChoice0:hover,QPushButton#addressChoice1:hover{"
                                 "background-color:rgba(70, 72, 80, 1);}"
                                 "QPushButton#addressChoice0:disabled,QPushButton#addressChoice1:disabled{"
                                 "color:#a0a0a0;}")
                      .arg(qMax(1, int(4 * s)))
                      .arg(qMax(1, int(12 * s))));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(12 * s), int(6 * s), int(12 * s), int(6 * s));
    layout->setSpacing(int(10 * s));
    QFont font = this->font();
    font.setPointSize(qMax(1, int(11 * newAdjFontScale)));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("addressChoiceText"));
    m_text->setWordWrap(true);
    m_text->setFont(font);
    layout->addWidget(m_text, 1);
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("addressChoice%1").arg(i));
        b->setFont(font);
        b->setCursor(Qt::PointingHandCursor);
        // The window is a dialog: Enter in one of its fields never makes this choice.
        b->setAutoDefault(false);
        b->setDefault(false);
        // Tab reaches it; a click or the window's first focus does not leave it focused, so that
        // a later Space picks no address.
        b->setFocusPolicy(Qt::TabFocus);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    hide();
}

void AddressChoiceBar::refresh(const QString &devId)
{
    if (devId != m_devId)
        m_chosen = 0;
    m_devId = devId;
    const uint32_t held = DeviceAccounts::heldAddress(devId);
    const uint32_t other = DeviceAccounts::otherAddress(devId);
    const bool unclear = DeviceAccounts::state(devId) == DeviceAccounts::State::Unclear;
    // After the user's choice, while both still announce, the choice may be changed.
    const bool picked = !unclear && DeviceAccounts::chosenByUser(devId);
    if (devId.isEmpty() || (!unclear && !picked) || held == 0 || other == 0) {
        m_chosen = 0;
        hide();
        return;
    }
    m_addresses[0] = held;
    m_addresses[1] = other;
    const QString a = QLatin1String(ipToText(held));
    const QString b = QLatin1String(ipToText(other));
    // A choice taken (the chosen host holds the record now), or no longer one of the two.
    if ((picked && m_chosen == held) || (m_chosen != held && m_chosen != other))
        m_chosen = 0;
    if (m_chosen != 0) {
        m_text->setText(tr("Two hosts announce this device: %1 and %2. Waiting for %3 to announce itself.")
                            .arg(a, b, QLatin1String(ipToText(m_chosen))));
    } else if (picked) {
        m_text->setText(tr("You chose %1 as the device; %2 announces it as well and is sent nothing. While both "
                           "announce, you may choose the other one instead.")
                            .arg(a, b));
    } else {
        m_text->setText(tr("Two hosts announce this device: %1 and %2. Nothing is sent to either until one of "
                           "them stops announcing it, or you choose which address is the device.")
                            .arg(a, b));
    }
    for (int i = 0; i < 2; ++i) {
        m_buttons[i]->setText(tr("%1 is the device").arg(QLatin1String(ipToText(m_addresses[i]))));
        // The one chosen already is not offered again.
        m_buttons[i]->setEnabled(m_chosen == 0 && !(picked && i == 0));
    }
    show();
}

bool AddressChoiceBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_buttons[0] || watched == m_buttons[1])) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) {
            // The window's first focus goes somewhere harmless: the window itself.
            QPointer<QWidget> top = window();
            QMetaObject::invokeMethod(
                this,
                [top, watched] {
                    if (top && watched->isWidgetType() && static_cast<QWidget *>(watched)->hasFocus())
                        top->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AddressChoiceBar::choose(int i)
{
    if (m_chosen != 0 || !DeviceAccounts::choose(m_devId, m_addresses[i]))
        return;
    m_chosen = m_addresses[i];
    refresh(m_devId);
}

#include "testsignaldialog.h"

TestSignalDialog::TestSignalDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TestSignalDialog"));
}

void TestSignalDialog::setModifyTypeHidden(bool hidden)
{
    if (hidden)
        m_modifyTypeHidden = true;
}

void TestSignalDialog::handleMessage(QString msg)
{
    Q_UNUSED(msg)
}

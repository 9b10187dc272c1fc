#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// One model row of the add-device dialog: picture, model code, brand, description, how many
// devices of the model the project has, and the add button.
class FormAddDev : public QWidget
{
    Q_OBJECT

public:
    explicit FormAddDev(QWidget *parent = nullptr);

    // Designed widths of the columns picture, model, brand, description, count and buttons; the
    // dialog's column headings use them too.
    static QList<int> columnWidths();

    void setType(int type) { m_type = type; }
    int type() const { return m_type; }
    // Loads the picture, shrunk to the label when larger; a missing or unreadable file leaves the
    // label empty.
    void setIconPath(const QString &path);
    // The catalogue entry handed on by the add button; shows the stored count.
    void setJson(const QString &text);
    QString json() const { return m_json; }
    void setModel(const QString &model);
    QString model() const { return m_model; }
    void setBrand(const QString &brand);
    void setDescribe(const QString &describe);
    // Stores the integer value and shows the text.
    void setCount(const QString &count);
    int count() const { return m_count; }

    QPushButton *addButton() const { return m_add; }
    QLabel *iconLabel() const { return m_icon; }
    QLabel *countLabel() const { return m_countLab; }

signals:
    void signal_addDev(int type, QString jsonString);

public slots:
    void on_add_bt_clicked();
    void on_detail_bt_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_icon = nullptr;
    QLabel *m_typeLab = nullptr;
    QLabel *m_brand = nullptr;
    QLabel *m_describe = nullptr;
    QLabel *m_countLab = nullptr;
    QPushButton *m_detail = nullptr;
    QPushButton *m_add = nullptr;
    int m_count = 0;
    int m_type = 0;
    QString m_json;
    QString m_model;
};

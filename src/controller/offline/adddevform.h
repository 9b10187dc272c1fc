#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

class FormAddDev;
class LoadingForm;
class MyLineEdit;
class QCompleter;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
struct CatalogueModel;

// The panel that adds offline devices to the project: the catalogue's device types as buttons on
// the left, one page of model rows per type on the right, a search line over the model codes and
// the number of the project's devices per model. It is a child panel over the main window; the top
// menu creates it for every new project and carries out its add requests.
class AddDevForm : public QWidget
{
    Q_OBJECT

public:
    // catalogueRoot: the "offlineConfig" folder (another one only for tests).
    explicit AddDevForm(QWidget *parent = nullptr, const QString &catalogueRoot = QString());
    ~AddDevForm() override;

    // The dialog's own loading overlay; seconds -1: no time-out.
    void showLoading(int seconds, const QString &text);
    void hideLoading();
    // Opens the catalogue on a device type, centred over host.
    void showForType(QWidget *host, int type);
    // One more (add true) or one fewer device of a model in the counts shown.
    void changeTypeCount(const QString &model, bool add);
    // Counts the project's devices per model again.
    void refreshDevCounts();

    // For tests and the top menu's checks.
    QList<QPushButton *> typeButtons() const { return m_typeButtons; }
    QStackedWidget *pages() const;
    MyLineEdit *searchLine() const;
    QCompleter *searchCompleter() const { return m_completer; }
    QStringList searchList() const { return m_searchList; }
    // The row of a model code (the last read with that code), or null.
    FormAddDev *modelRow(const QString &model) const { return m_models.value(model).first; }
    int modelCount(const QString &model) const { return m_models.value(model).second; }
    LoadingForm *loadingOverlay() const { return m_loading; }

signals:
    // The user adds a model: its catalogue entry and its DSP program texts.
    void signal_addDev(int type, QString jsonString, QList<QString> dspStringList);

public:
    // A type button's click (the sender) shows its page.
    void on_typeBt_clicked();
    // Finds the first model whose code lies within text, shows it and lights it for 3 s.
    void on_completer_activated(const QString &text);

public slots:
    void on_search_bt_clicked();
    void on_close_bt_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    void retranslate();
    void initCompleter();
    void loadCatalogue(const QString &root);
    void addModelRow(QListWidget *page, int type, const CatalogueModel &model);
    void selectTypeButton(QPushButton *button);
    void applySizes();

    struct Form;
    Form *ui = nullptr;
    LoadingForm *m_loading = nullptr;
    QString m_typeName;
    QStringList m_searchList;
    QMap<QPushButton *, QListWidget *> m_pages;
    QMap<QString, QPair<FormAddDev *, int>> m_models;
    QList<QPushButton *> m_typeButtons;
    QCompleter *m_completer = nullptr;
};

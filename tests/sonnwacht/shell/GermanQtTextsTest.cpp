// Qt's own texts in German, as the program loads them at start: the buttons of a question box
// shown through the program's message service and the labels and buttons of "Ö&ffnen..."'s
// file dialog, each with the real translator on an offscreen dialog. The screenshots land
// beside the test program.
#include "ShellFixture.h"

#include "platform/MessageService.h"
#include "platform/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace {

// Waits for the modal dialog of type T, hands it to act, which closes it.
template <typename T>
void whenDialogShows(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

void save(QWidget& dialog, const char* name)
{
    const QString path = QCoreApplication::applicationDirPath() + "/" + name;
    EXPECT_TRUE(dialog.grab().toImage().save(path)) << path.toStdString();
}

// The buttons' texts without their mnemonic marks (Qt sets the file dialog's accept text
// with or without one, depending on when it last updated it).
std::vector<std::string> buttonTexts(QWidget& dialog)
{
    std::vector<std::string> texts;
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            texts.push_back(QString(button->text()).remove('&').toStdString());
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<std::string> labelTexts(QWidget& dialog)
{
    std::vector<std::string> texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts.push_back(label->text().toStdString());
    return texts;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += "\"" + text + "\" ";
    return all;
}

} // namespace

class GermanQtTexts : public DemoShellFixture {
protected:
    void SetUp() override
    {
        DemoShellFixture::SetUp();
        ASSERT_TRUE(platform::QtTranslations::installGerman());
    }
};

TEST_F(GermanQtTexts, AQuestionAnswersJaOrNein)
{
    // The program's own message service in place of the tests' scripted one.
    std::unique_ptr<platform::MessageService> scripted = platform::MessageService::install(nullptr);
    std::vector<std::string> buttons;
    whenDialogShows<QMessageBox>([&](QMessageBox* box) {
        buttons = buttonTexts(*box);
        save(*box, "sonnwacht_frage_deutsch.png");
        box->button(QMessageBox::No)->click();
    });
    const int answer = platform::messageBox(
        "Die Neuberechnung der Ertrag-Dateien kann einige Minuten erfordern.\n\nErtrag-Dateien neu berechnen?",
        "", platform::MessageButtons::YesNo, platform::MessageIcon::Question);
    platform::MessageService::install(std::move(scripted));
    EXPECT_EQ(answer, platform::IdNo);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Ja", "Nein"}));
}

TEST_F(GermanQtTexts, TheOpenDialogIsQtsOwnInGerman)
{
    std::vector<std::string> buttons;
    std::vector<std::string> labels;
    bool native = true;
    whenDialogShows<QFileDialog>([&](QFileDialog* dialog) {
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        buttons = buttonTexts(*dialog);
        labels = labelTexts(*dialog);
        // Wide enough for every column, as a user would pull it.
        dialog->resize(860, 440);
        if (auto* view = dialog->findChild<QTreeView*>())
            view->header()->resizeSections(QHeaderView::ResizeToContents);
        QCoreApplication::processEvents();
        save(*dialog, "sonnwacht_oeffnen_deutsch.png");
        dialog->reject();
    });
    m_app->OnFileOpen();
    EXPECT_FALSE(native);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Abbrechen", "Öffnen"}));
    for (const char* label : {"Suchen in:", "Datei&name:", "Dateien des Typs:"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label << " in " << joined(labels);
}

/*
 * Works a QPrintDialog from inside the event loop the dialog runs in. A repeating timer looks
 * through the top-level widgets, and each tick handles at most one of them, an open question of
 * the dialog before a dialog itself. What the dialog shows is recorded first, then the next answer
 * is filled into its child widgets, found by object name, and a button click is queued. The number
 * of dialogs recorded so far picks the answer. Nothing happens unless events are being processed
 * while the script object lives.
 */
#include "tests/platform/support/PrintDialogScript.h"

#include "platform/qt/QtApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QMessageBox>
#include <QTimer>

struct PrintDialogScript::State {
    std::vector<PrintDialogAnswer> answers;
    std::vector<PrintDialogSeen> seen;
    QTimer timer;

    void Turn() {
        // The dialog's own question (a file that exists is overwritten?): the user says yes.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* question = qobject_cast<QMessageBox*>(w);
            if (!question || !question->isVisible() ||
                !qobject_cast<QPrintDialog*>(question->parentWidget()) ||
                question->property("upexAnswered").toBool())
                continue;
            // Marked at once, because the box stays visible until the queued click is delivered,
            // and the next tick would otherwise record and press it a second time.
            question->setProperty("upexAnswered", true);
            // The dialog was recorded in Answer() before its button was pressed, so the last entry
            // is the one that raised this question.
            if (!seen.empty())
                seen.back().questions.push_back(question->text().toStdString());
            QAbstractButton* yes = question->button(QMessageBox::Yes);
            Press(yes ? yes : question->defaultButton());
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            if (!dialog || !dialog->isVisible() || dialog->property("upexAnswered").toBool())
                continue;
            // One dialog object uses up one answer, even if it stays open after the press.
            dialog->setProperty("upexAnswered", true);
            Answer(*dialog);
            return;
        }
    }

    void Answer(QPrintDialog& dialog) {
        PrintDialogSeen shown;
        shown.title = dialog.windowTitle().toStdString();
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
        if (ok)
            shown.okText = ok->text().toStdString();
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        if (printers) {
            // Entries without text are left out, so this list can be shorter than the combo box;
            // the choice of the PDF entry below therefore counts in the combo box.
            for (int i = 0; i < printers->count(); ++i)
                if (!printers->itemText(i).isEmpty())
                    shown.printers.push_back(printers->itemText(i).toStdString());
            shown.printer = printers->currentText().toStdString();
        }
        auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        if (file)
            shown.file = file->text().toStdString();
        auto* range = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
        auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
        shown.rangeOffered = range && range->isEnabled();
        shown.maxPage = to ? static_cast<unsigned>(to->maximum()) : 0;
        // Taken before the push, so the first dialog gets answers[0]. With two answers, a third
        // dialog has index 2 and is cancelled.
        const std::size_t index = seen.size();
        seen.push_back(shown);
        const PrintDialogAnswer answer =
            index < answers.size() ? answers[index] : PrintDialogAnswer::Cancel();
        if (!answer.accept) {
            if (cancel)
                Press(cancel);
            else
                dialog.reject();
            return;
        }
        if (!answer.pdf.empty() && printers && file) {
            // The last entry is the PDF file.
            printers->setCurrentIndex(printers->count() - 1);
            // Set after the entry is changed, so that the given name is what remains in the field.
            file->setText(QString::fromStdString(answer.pdf));
        }
        if (answer.from && range) {
            range->setChecked(true);
            if (auto* from = dialog.findChild<QSpinBox*>(QStringLiteral("from")))
                from->setValue(static_cast<int>(answer.from));
            // QSpinBox clamps to its range: with a maximum of 3, a `to` of 9 becomes 3.
            if (to)
                to->setValue(static_cast<int>(answer.to));
        }
        if (answer.copies)
            if (auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies")))
                copies->setValue(answer.copies);
        // Pressed as the user does, so that the dialog checks the file name first.
        if (ok)
            Press(ok);
        else
            dialog.accept();
    }

    // Pressed from the event loop, not from this timer's turn: a question the press raises
    // runs a loop of its own, in which this timer must keep turning to answer it.
    static void Press(QAbstractButton* button) {
        // The button is the context object, so the click is dropped if the button is deleted
        // first.
        if (button)
            QTimer::singleShot(0, button, &QAbstractButton::click);
    }
};

PrintDialogScript::PrintDialogScript(std::vector<PrintDialogAnswer> answers) {
    // The timer needs the application the dialog will run in.
    EnsureQtApplication();
    m = std::make_unique<State>();
    m->answers = std::move(answers);
    m->timer.setInterval(5);
    // The raw pointer stays valid for the callback: the timer is a member of the state and its
    // connection ends with it.
    QObject::connect(&m->timer, &QTimer::timeout, [state = m.get()] { state->Turn(); });
    m->timer.start();
}

// Defined here because unique_ptr needs the complete State to delete it.
PrintDialogScript::~PrintDialogScript() = default;

const std::vector<PrintDialogSeen>& PrintDialogScript::Seen() const {
    return m->seen;
}

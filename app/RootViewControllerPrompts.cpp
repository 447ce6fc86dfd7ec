// The rating and how-to-use prompts, their stored answers, the project's page and the Help menu.
#include "RootViewController.h"

#include "InfoPlist.h"
#include "ManualPage.h"

#include <QAction>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace {
// The property that carries a button's answer from addPromptButton to the finished handler in
// makePrompt.
const char* const kReturnCode = "returnCode";
// Set once the how-to-use prompt has been offered at a start.
const char* const kHowToUseKey = "HowToUse";

// The box owns the button. The rating prompt uses 1 for yes, 0 for no and -1 for later, as
// alertDidEnd reads them.
QPushButton* addPromptButton(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role, int returnCode)
{
    QPushButton* button = box->addButton(text, role);
    button->setProperty(kReturnCode, returnCode);
    return button;
}

// sync() writes the value out at once, so the answer is kept even if the program ends abruptly.
void storeBool(const QString& key, bool value)
{
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
}
} // namespace

// Builds a prompt without buttons and without showing it: the caller adds the buttons and opens
// it. The box deletes itself once closed, and its answer goes to alertDidEnd.
QMessageBox* RootViewController::makePrompt(const QString& message, const QString& informative)
{
    auto* box = new QMessageBox(m_ui.m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIconPixmap(
        QPixmap(QStringLiteral(":/Icon.png")).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    box->setTextFormat(Qt::PlainText);
    box->setText(message);
    box->setInformativeText(informative);
    connect(box, &QMessageBox::finished, this, [this, box] {
        QAbstractButton* clicked = box->clickedButton();
        // With no clicked button the code is -1, the same as "Remind me later", so a prompt closed
        // otherwise never counts as a refusal.
        alertDidEnd(box, clicked ? clicked->property(kReturnCode).toInt() : -1);
    });
    return box;
}

void RootViewController::alertRate()
{
    QMessageBox* box = makePrompt(
        infoPlist("Rate the app please"),
        infoPlist("If you enjoy using this app, would you mind taking a moment to rate it? Thanks for your support!"));
    addPromptButton(box, infoPlist("Rate it now"), QMessageBox::AcceptRole, 1);
    addPromptButton(box, infoPlist("No, thanks"), QMessageBox::RejectRole, 0);
    QPushButton* later = addPromptButton(box, infoPlist("Remind me later"), QMessageBox::ActionRole, -1);
    // Closing the prompt without an answer asks again next time.
    box->setEscapeButton(later);
    box->setObjectName(QStringLiteral("alertRate"));
    // alertDidEnd recognises the rating prompt by this pointer, so it is set before the box opens.
    m_alertRate = box;
    box->open();
}

void RootViewController::alertHowToUse()
{
    QMessageBox* box = makePrompt(infoPlist("How to use Quillmark"),
                                  infoPlist("Drop an image on the window or import one, choose a mode and move the "
                                            "sliders; the vector result appears in the Result tab. Scroll to zoom, "
                                            "drag to move the picture. Help ▸ How to Use shows this again."));
    QPushButton* ok = addPromptButton(box, infoPlist("OK"), QMessageBox::AcceptRole, 1);
    // OK is also the escape button, so closing the box and pressing OK come to the same.
    box->setEscapeButton(ok);
    box->setObjectName(QStringLiteral("alertHowToUse"));
    m_alertHowToUse = box;
    box->open();
}

void RootViewController::offerHowToUse()
{
    // A picture given at the start is what the person came to see: nothing covers it, and the prompt
    // waits for a start without one.
    if (QSettings().value(QLatin1String(kHowToUseKey), false).toBool() || !m_pendingImportPath.isEmpty()
        || m_importGeneration != 0)
        return;
    // Stored before the prompt appears, so it is offered once however it is closed. The Help menu
    // calls alertHowToUse directly and is not bound by this key.
    storeBool(QLatin1String(kHowToUseKey), true);
    alertHowToUse();
}

// Both prompts end here, but only the rating prompt has an answer to keep. Codes 1 and 0 both
// store true, which stops reportExport from asking again; -1 stores false, so a later export asks
// once more.
void RootViewController::alertDidEnd(QMessageBox* alert, int returnCode)
{
    if (alert != nullptr && alert == m_alertRate) {
        if (returnCode == 1) {
            storeBool(QStringLiteral("Rate"), true);
            rateApp();
        } else if (returnCode == 0) {
            storeBool(QStringLiteral("Rate"), true);
        } else if (returnCode == -1) {
            storeBool(QStringLiteral("Rate"), false);
        }
    }
}

// An address in the settings takes the place of the built-in project page.
QUrl RootViewController::storeReviewUrl()
{
    return QUrl(QSettings().value(QStringLiteral("StoreAddress"), QStringLiteral(QM_PROJECT_PAGE)).toString());
}

// An empty or malformed address means there is no page: the Rate item is hidden, no export starts
// the rating timer, and rateApp does nothing.
bool RootViewController::hasStorePage()
{
    const QUrl page = storeReviewUrl();
    return page.isValid() && !page.isEmpty();
}

void RootViewController::rateApp()
{
    if (hasStorePage())
        QDesktopServices::openUrl(storeReviewUrl());
}

void RootViewController::connectHelpMenu()
{
    // Decided once, when the menu is connected; rateApp and reportExport look the address up anew
    // each time.
    m_ui.m_menuItemRate->setVisible(hasStorePage());
    connect(m_ui.m_menuItemRate, &QAction::triggered, this, &RootViewController::rateApp);
    connect(m_ui.m_menuItemHowToUse, &QAction::triggered, this, &RootViewController::alertHowToUse);
    connect(m_ui.m_menuItemManual, &QAction::triggered, this, [this] { showManualWindow(m_ui.m_window); });
}

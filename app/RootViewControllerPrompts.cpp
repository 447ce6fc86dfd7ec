// The rating and how-to-use prompts, their stored answers, and the store review page.
#include "RootViewController.h"

#include "InfoPlist.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace {
const char* const kReturnCode = "returnCode";

QPushButton* addPromptButton(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role, int returnCode)
{
    QPushButton* button = box->addButton(text, role);
    button->setProperty(kReturnCode, returnCode);
    return button;
}

void storeBool(const QString& key, bool value)
{
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
}
} // namespace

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
    m_alertRate = box;
    box->open();
}

void RootViewController::alertHowToUse()
{
    QMessageBox* box = makePrompt(infoPlist("Alert"),
                                  infoPlist("Welcome to use our app. You can drag and drop an image here, and use "
                                            "mouse to zoom in and out."));
    QPushButton* ok = addPromptButton(box, infoPlist("Ok, I know."), QMessageBox::AcceptRole, 1);
    addPromptButton(box, infoPlist("Don't show again."), QMessageBox::ActionRole, -1);
    box->setEscapeButton(ok);
    box->setObjectName(QStringLiteral("alertHowToUse"));
    m_alertHowToUse = box;
    box->open();
}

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
    } else if (alert != nullptr && alert == m_alertHowToUse && returnCode == -1) {
        storeBool(QStringLiteral("HowToUse"), true);
    }
}

QUrl RootViewController::storeReviewUrl()
{
    // The software centre opens the application's page for its AppStream id, which is the name of its
    // desktop entry.
    const QString standard = QStringLiteral("appstream://") + QGuiApplication::desktopFileName();
    return QUrl(QSettings().value(QStringLiteral("StoreAddress"), standard).toString());
}

void RootViewController::rateApp()
{
    QDesktopServices::openUrl(storeReviewUrl());
}

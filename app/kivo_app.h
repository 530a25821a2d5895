#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QTranslator>
#include <QWidget>

class Navigator;
class QuenzorService;
class QTranslator;

// The root view: the application's theme and standard texts, and the page navigator whose
// home is the sign-in screen. Registers that navigator for the point-of-sale hand-over.
class APP_EXPORT KivoApp : public QWidget
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Quenzor KIVO");

    // `service` is the root service; it outlives this view.
    explicit KivoApp(QuenzorService *service, QWidget *parent = nullptr);
    ~KivoApp() override;

    Navigator *navigator() const { return m_navigator; }
    QuenzorService *service() const { return m_service; }

private:
    void installStandardTexts();

    QuenzorService *m_service = nullptr;
    Navigator *m_navigator = nullptr;
    QPointer<QTranslator> m_standardTexts;
    // Fills what the chosen language's own file lacks (European Portuguese over the Brazilian one).
    QPointer<QTranslator> m_fallbackTexts;
    // This project's words for the dialogs a user meets, asked before the toolkit's files.
    QPointer<QTranslator> m_catalogueTexts;
};

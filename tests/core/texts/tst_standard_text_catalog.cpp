// The toolkit's dialogs in the languages it ships no translation of: the project's own
// catalogue answers for standard buttons, file and print dialogs.
#include "core/texts/standard_text_catalog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// An unopened file and malformed JSON both come back as an empty object. Callers read it as
// language, then context, then source text, which ends in the translated string.
QJsonObject standardCatalogueFile()
{
    QFile file(StandardTextCatalog::tablePath);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Installed for one test, removed after it, as the application swaps them on a language change.
struct InstalledCatalogue
{
    // The catalogue is created without a parent, so the unique_ptr is its only owner. A language
    // without a catalogue gives null, and nothing is installed.
    explicit InstalledCatalogue(const QString &language)
        : catalogue(StandardTextCatalog::create(language, nullptr))
    {
        if (catalogue) {
            QCoreApplication::installTranslator(catalogue.get());
        }
    }
    // The destructor body runs before the members are destroyed, so the application lets go of the
    // translator while it still exists.
    ~InstalledCatalogue()
    {
        if (catalogue) {
            QCoreApplication::removeTranslator(catalogue.get());
        }
    }
    std::unique_ptr<StandardTextCatalog> catalogue;
};

} // namespace

// The first test reads the table as raw JSON, the next two ask a catalogue directly, and the last
// two install one and read the texts that Qt's own classes then show.
class TestStandardTextCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every language words the same texts, none left blank.
    void everyLanguageHoldsEveryText()
    {
        const QJsonObject file = standardCatalogueFile();
        const QStringList languages{QStringLiteral("eu"), QStringLiteral("ga"), QStringLiteral("pt")};
        QCOMPARE(StandardTextCatalog::languages(), languages);
        // Basque is the reference for contexts and sources. It also goes through the loop itself,
        // so that its own texts get the blank check.
        const QJsonObject basque = file.value(QStringLiteral("eu")).toObject();
        for (const QString &language : languages) {
            const QJsonObject other = file.value(language).toObject();
            // QJsonObject returns its keys sorted, so the order in the file doesn't matter, but a
            // missing or an extra context fails.
            QCOMPARE(other.keys(), basque.keys());
            for (const QString &context : basque.keys()) {
                const QJsonObject texts = other.value(context).toObject();
                QVERIFY2(texts.keys() == basque.value(context).toObject().keys(), qPrintable(language + u' ' + context));
                for (const QString &source : texts.keys()) {
                    // A value that isn't a string reads as empty here and fails like a blank one;
                    // trimming catches texts made of spaces alone.
                    QVERIFY2(!texts.value(source).toString().trimmed().isEmpty(),
                             qPrintable(language + u' ' + context + u' ' + source));
                }
            }
        }
    }

    // The European Portuguese words where the toolkit's only full file is Brazilian.
    void portugueseDialogsAreEuropean_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        // The source must match the toolkit's text to the character, with its mnemonic ampersand
        // and colon: "Output &file:" is the key, not "Output file".
        QTest::newRow("print to a file") << "QPrintWidget" << "Output &file:" << "&Ficheiro de saída:";
        QTest::newRow("local file") << "QPrintDialog" << "Local file" << "Ficheiro local";
        QTest::newRow("save") << "QPlatformTheme" << "Save" << "Guardar";
        QTest::newRow("delete") << "QFileDialog" << "Delete" << "Eliminar";
        QTest::newRow("preview") << "QPrintPreviewDialog" << "Print Preview" << "Pré-visualização da impressão";
        QTest::newRow("grey") << "QPrintSettingsOutput" << "Grayscale" << "Tons de cinzento";
    }
    void portugueseDialogsAreEuropean()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, shown);
        // Not installed, so the answer comes from this catalogue alone and no other translator can
        // supply it.
        const std::unique_ptr<StandardTextCatalog> portuguese(StandardTextCatalog::create(QStringLiteral("pt"), nullptr));
        QVERIFY(portuguese);
        QCOMPARE(portuguese->translate(context.toLatin1().constData(), source.toUtf8().constData()), shown);
    }

    void onlyForLanguagesWithoutTheToolkitsFile()
    {
        QVERIFY(!StandardTextCatalog::create(QStringLiteral("de"), nullptr));
        QVERIFY(!StandardTextCatalog::create(QString(), nullptr));
        const std::unique_ptr<StandardTextCatalog> basque(StandardTextCatalog::create(QStringLiteral("eu"), nullptr));
        QVERIFY(basque && !basque->isEmpty());
        // A text it does not word is left to the next translator.
        QCOMPARE(basque->translate("QPlatformTheme", "Not a button"), QString());
        // The context has to match as well as the source: "Cancel" has a wording for message box
        // buttons, yet finds none under an unknown context.
        QCOMPARE(basque->translate("NoSuchContext", "Cancel"), QString());
    }

    void dialogsSpeakTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("eu") << "eu" << "Ados" << "Utzi" << "Fitxategi-&izena:";
        // Irish and Portuguese keep "OK" as it is, so in these rows it is the cancel and file name
        // columns that show the catalogue at work.
        QTest::newRow("ga") << "ga" << "OK" << "Cealaigh" << "&Ainm an chomhaid:";
        QTest::newRow("pt") << "pt" << "OK" << "Cancelar" << "&Nome do ficheiro:";
    }

    void dialogsSpeakTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        QFETCH(QString, fileName);
        // Declared before the dialogs because they fetch their texts while being built; as locals
        // die in reverse order, it also outlasts them.
        const InstalledCatalogue installed(language);
        QVERIFY(installed.catalogue);
        QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), ok);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), cancel);
        QFileDialog files;
        // A native dialog would have no Qt label to inspect. The label is then found by the object
        // name Qt gives it, and the check below stops the test before a null pointer is used.
        files.setOption(QFileDialog::DontUseNativeDialog);
        const auto *label = files.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), fileName);
    }

    // The file dialog's list: its column headers, the type words of a folder and a drive, and
    // the computer at the top of the side list.
    void fileListSpeaksTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("computer");
        QTest::newRow("eu") << "eu" << QStringList{"Izena", "Tamaina", "Mota", "Aldaketa-data"} << "Karpeta"
                            << "Unitatea" << "Ordenagailua";
        QTest::newRow("ga") << "ga" << QStringList{"Ainm", "Méid", "Cineál", "Dáta athraithe"} << "Fillteán"
                            << "Tiomántán" << "Ríomhaire";
    }

    void fileListSpeaksTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, headers);
        QFETCH(QString, folder);
        QFETCH(QString, drive);
        QFETCH(QString, computer);
        const InstalledCatalogue installed(language);
        QVERIFY(installed.catalogue);
        const QFileSystemModel model;
        QStringList shown;
        // Collecting all the columns first makes one comparison cover their number, order and
        // wording.
        for (int column = 0; column < model.columnCount(); ++column) {
            shown << model.headerData(column, Qt::Horizontal).toString();
        }
        QCOMPARE(shown, headers);
        QCOMPARE(model.myComputer().toString(), computer);
        // The type word depends on what is really on disk, so a real folder is needed; it is
        // deleted when the test ends.
        const QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QFileIconProvider icons;
        QCOMPARE(icons.type(QFileInfo(dir.path())), folder);
        // The root is a directory too, but is expected to be named as a drive: "Unitatea" in
        // Basque, not "Karpeta".
        QCOMPARE(icons.type(QFileInfo(QStringLiteral("/"))), drive);
    }
};

// Creates the application object before any test runs; the widgets and the installing of
// translators depend on it.
QTEST_MAIN(TestStandardTextCatalog)
#include "tst_standard_text_catalog.moc"

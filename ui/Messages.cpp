#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct TModeCapture {
    bool actif = false;
    TCaptureMessages capture;
};

TModeCapture &Mode()
{
    static TModeCapture m;
    return m;
}

// Message boxes show plain text: a server message is never read as markup.
QString TexteAffiche(const QString &texte)
{
    QString t = Traduire(texte);
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

int Boite(QMessageBox::Icon icone, const QString &texte, bool question, Qt::TextFormat format = Qt::PlainText)
{
    QMessageBox boite(icone, TitreApplication(), format == Qt::PlainText ? TexteAffiche(texte) : texte,
                      QMessageBox::NoButton, QApplication::activeWindow());
    boite.setTextFormat(format);
    boite.setLayoutDirection(MessagesDroiteAGauche() ? Qt::RightToLeft : Qt::LeftToRight);
    QPushButton *oui = nullptr;
    if (question) {
        oui = boite.addButton(Traduire(QStringLiteral("Oui")), QMessageBox::YesRole);
        QPushButton *non = boite.addButton(Traduire(QStringLiteral("Non")), QMessageBox::NoRole);
        boite.setDefaultButton(oui);
        boite.setEscapeButton(non);
    } else {
        QPushButton *ok = boite.addButton(Traduire(QStringLiteral("OK")), QMessageBox::AcceptRole);
        boite.setDefaultButton(ok);
        boite.setEscapeButton(ok);
    }
    boite.exec();
    return question && boite.clickedButton() == oui ? 1 : 0;
}

} // namespace

QString TitreApplication() { return QStringLiteral("QUELTA ORMIZAN"); }

bool MessagesDroiteAGauche() { return LangueCourante() == QLatin1String("AR"); }

void DefinirModeAutoTest(bool actif, TCaptureMessages capture)
{
    Mode().actif = actif;
    Mode().capture = std::move(capture);
}

bool ModeAutoTest() { return Mode().actif; }

void CapturerMessage(const QString &ligne)
{
    if (Mode().capture)
        Mode().capture(ligne);
}

void Info(const QString &texte)
{
    if (ModeAutoTest())
        return CapturerMessage(QStringLiteral("INFO     ") + Traduire(texte));
    Boite(QMessageBox::Information, texte, false);
}

void Erreur(const QString &texte)
{
    if (ModeAutoTest())
        return CapturerMessage(QStringLiteral("ERREUR   ") + Traduire(texte));
    Boite(QMessageBox::Critical, texte, false);
}

void Attention(const QString &texte)
{
    if (ModeAutoTest())
        return CapturerMessage(QStringLiteral("ATTENTION ") + Traduire(texte));
    Boite(QMessageBox::Warning, texte, false);
}

namespace {
QString SurUneLigne(QString t)
{
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}
} // namespace

bool Confirmer(const QString &texte)
{
    if (ModeAutoTest()) {
        CapturerMessage(QStringLiteral("CONFIRMER ") + SurUneLigne(texte));
        return false;
    }
    return Boite(QMessageBox::Question, texte, true) == 1;
}

bool ConfirmerCode(const QString &avant, const QString &code, const QString &apres)
{
    if (ModeAutoTest())
        return Confirmer(avant + QLatin1Char(' ') + code + QLatin1Char(' ') + apres);
    // Rich text for the fixed-pitch lines only: every text is escaped, none is read as markup.
    auto paragraphe = [](const QString &t) {
        return QStringLiteral("<p>") + TexteAffiche(t).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
               + QStringLiteral("</p>");
    };
    const QString texte = paragraphe(avant)
                          + QStringLiteral("<p style=\"white-space:pre;font-family:'DejaVu Sans Mono','Consolas',monospace;"
                                           "font-size:12pt;font-weight:600\">")
                          + code.toHtmlEscaped() + QStringLiteral("</p>") + paragraphe(apres);
    return Boite(QMessageBox::Question, texte, true, Qt::RichText) == 1;
}

TChoixSaisie DemanderEnregistrement(const QString &texte)
{
    if (ModeAutoTest()) {
        CapturerMessage(QStringLiteral("QUESTION ") + SurUneLigne(texte));
        return TChoixSaisie::Annuler;
    }
    QMessageBox boite(QMessageBox::Question, TitreApplication(), TexteAffiche(texte), QMessageBox::NoButton,
                      QApplication::activeWindow());
    boite.setTextFormat(Qt::PlainText);
    boite.setLayoutDirection(MessagesDroiteAGauche() ? Qt::RightToLeft : Qt::LeftToRight);
    QPushButton *enregistrer = boite.addButton(Traduire(QStringLiteral("Enregistrer")), QMessageBox::AcceptRole);
    QPushButton *abandonner = boite.addButton(Traduire(QStringLiteral("Ne pas enregistrer")), QMessageBox::DestructiveRole);
    QPushButton *annuler = boite.addButton(Traduire(QStringLiteral("Annuler")), QMessageBox::RejectRole);
    boite.setDefaultButton(enregistrer);
    boite.setEscapeButton(annuler);
    boite.exec();
    if (boite.clickedButton() == enregistrer)
        return TChoixSaisie::Enregistrer;
    if (boite.clickedButton() == abandonner)
        return TChoixSaisie::NePasEnregistrer;
    return TChoixSaisie::Annuler;
}

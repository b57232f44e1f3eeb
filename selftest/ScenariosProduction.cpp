// Self-test scenarios of the working profiles: production file (shift chief),
// management, kiln operator, administration.
#include "selftest/U_AutoTest.h"
#include "selftest/VerificationsEcran.h"

#include "cadre/Ecrans.h"
#include "app/U_PRINCIPAL.h"
#include "base/Erreurs.h"
#include "data/U_Data1.h"
#include "screens/admin/U_Parametrage.h"
#include "screens/production/U_Dossier.h"
#include "screens/reports/U_Rapports.h"
#include "screens/reports/U_Tableau_Bord.h"
#include "screens/stocks/U_Stocks.h"
#include "ui/Export.h"
#include "base/U_Langue.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

const QDate JOUR_CONTROLE(2026, 10, 23);
const QDate JOUR_A_CORRIGER(2026, 10, 16);
const QDate JOUR_TRANSMIS(2026, 10, 18);
const QDate JOUR_VALIDE(2026, 10, 5);

QString Temporaire(const QString &nom) { return QDir(QDir::tempPath()).filePath(nom); }

// Opens a screen by class name, timed; null when it could not be shown.
TF_Base *Afficher(TF_PRINCIPAL &p, const QString &classe, const QString &titre, const QVariant &param, int &ms)
{
    const TF_BaseClass *c = ClasseEcranNommee(classe);
    if (!c)
        return nullptr;
    QElapsedTimer chrono;
    chrono.start();
    TF_Base *e = p.Afficher(*c, titre, param);
    ms = int(chrono.elapsed());
    QCoreApplication::processEvents();
    return e;
}

} // namespace

// The captures of one production file: each section code in turn, checked and captured.
void TAutoTest::CapturesDossier(const QDate &date, const QString &poste, const QStringList &codes, const QString &prefixe)
{
    if (!FAvecCaptures)
        return;
    try {
        const QVariant id = Data1()->Valeur(QStringLiteral("SELECT d.id FROM dbo.dossiers_production d JOIN dbo.postes p ON "
                                                           "p.id = d.poste_id WHERE d.date_operationnelle = :p0 AND p.code = :p1"),
                                            {DateSQL(date), poste});
        if (!id.isNull()) {
            int ms = 0;
            TF_Base *e = Afficher(FPrincipal, QStringLiteral("TF_Dossier"),
                                  QStringLiteral("Dossier ") + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + poste,
                                  id.toInt(), ms);
            for (const QString &code : codes) {
                if (!e || !FPrincipal.EstOuverte(e))
                    break;
                QMetaObject::invokeMethod(e, "AllerA", Q_ARG(QString, code));
                QCoreApplication::processEvents();
                VerifierEcran(e, QStringLiteral("Dossier_") + prefixe + QLatin1Char('_') + code);
            }
        }
    } catch (const std::exception &e) {
        Echec(QStringLiteral("Captures dossier : ") + Message(e));
    }
    ViderMessages(QStringLiteral("Captures dossier"));
}

void TAutoTest::ScenarioDossier()
{
    OuvrirProfil(QStringLiteral("chef"));
    TData1 *d = Data1();
    const int id = VarEntier(
        // A new file: the latest afternoon without one, before today (files open only up to
        // the shift in progress).
        d->Valeur(QStringLiteral("SELECT o.id FROM dbo.P_Ouvrir_Dossier((SELECT max(g)::date FROM generate_series("
                                 "dbo.F_Maintenant()::date - 3650, dbo.F_Maintenant()::date - 1, interval '1 day') g "
                                 "WHERE NOT EXISTS (SELECT 1 FROM dbo.dossiers_production x JOIN dbo.postes p ON p.id = x.poste_id "
                                 "WHERE x.date_operationnelle = g::date AND p.code = 'A')), 'A') o")),
        0);
    int ms = 0;
    auto *dossier = qobject_cast<TF_Dossier *>(Afficher(FPrincipal, QStringLiteral("TF_Dossier"), QStringLiteral("Dossier test"), id, ms));
    Ecrire(QStringLiteral("TEMPS  Dossier : %1 ms").arg(ms));
    if (!dossier) {
        Echec(QStringLiteral("Dossier : ouverture impossible"));
        ViderMessages(QStringLiteral("Dossier"));
        return;
    }
    Ecrire(QStringLiteral("OK     Ecran dossier n° %1").arg(id));
    const QString resume = dossier->TestSaisie();
    CapturesDossier(JOUR_CONTROLE, QStringLiteral("M"),
                    {QStringLiteral("FAB1"), QStringLiteral("SEC1"), QStringLiteral("DEP"), QStringLiteral("FOURS"),
                     QStringLiteral("CONTROLE"), QStringLiteral("HISTO")},
                    QStringLiteral("Chef"));
    CapturesDossier(JOUR_A_CORRIGER, QStringLiteral("M"), {QStringLiteral("FAB1"), QStringLiteral("CONTROLE")},
                    QStringLiteral("Chef_a_corriger"));
    Ecrire(QStringLiteral("       Saisie : ") + resume);
    ViderMessages(QStringLiteral("Saisie dossier"));

    // Live refresh: another workstation adds an observation to the file; the screen must
    // show it through the change listener alone.
    dossier = qobject_cast<TF_Dossier *>(Afficher(FPrincipal, QStringLiteral("TF_Dossier"), QStringLiteral("Dossier test"), id, ms));
    if (dossier) {
        try {
            const int avant = dossier->NbCommentaires();
            {
                TData1 autre;
                const TParametresConnexion p = d->Parametres();
                autre.Connecter(p.Serveur, p.Base, p.AuthWindows, p.Utilisateur, p.MotDePasse);
                const QString identifiants = Identifiants(QStringLiteral("chef"));
                const qsizetype i = identifiants.indexOf(QLatin1Char(':'));
                autre.OuvrirSession(i < 0 ? identifiants : identifiants.left(i), i < 0 ? QString() : identifiants.mid(i + 1));
                autre.Executer(QStringLiteral("SELECT dbo.P_Ajouter_Commentaire(:p0, :p1)"), {id, QStringLiteral("Test temps réel")});
            }
            QElapsedTimer chrono;
            chrono.start();
            bool vu = false;
            while (chrono.elapsed() < 15000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                if (!FPrincipal.EstOuverte(dossier))
                    break;
                if (dossier->NbCommentaires() != avant) {
                    vu = dossier->NbCommentaires() > avant;
                    break;
                }
                QThread::msleep(20);
            }
            if (vu)
                Ecrire(QStringLiteral("OK     Temps réel (notification PostgreSQL) : écran mis à jour en %1 ms").arg(chrono.elapsed()));
            else
                Echec(QStringLiteral("Temps réel : l'écran du dossier ne s'est pas mis à jour"));
        } catch (const std::exception &e) {
            Echec(QStringLiteral("Temps réel : ") + Message(e));
        }
    }
    ViderMessages(QStringLiteral("Temps reel"));

    if (!resume.contains(QLatin1String("Fab1 casse=4,000 %")) && !resume.contains(QLatin1String("Fab1 casse=4.000 %")))
        Echec(QStringLiteral("Casse mouleuse ligne 1 attendue 4,000 %"));
    const QVariant tonnage = d->Valeur(
        QStringLiteral("SELECT 20 * (SELECT tonnage_wagon FROM dbo.F_Reference(:p0, d.date_operationnelle)) + 9 * (SELECT "
                       "tonnage_wagon FROM dbo.F_Reference(:p1, d.date_operationnelle)) FROM dbo.dossiers_production d WHERE d.id = :p2"),
        {d->ProduitId(QStringLiteral("B08")), d->ProduitId(QStringLiteral("B12")), id});
    const QString valeur = QString::number(tonnage.toDouble(), 'f', 3);
    QString compact = resume;
    compact.remove(QLatin1Char(' '));
    compact.remove(QChar(0x00A0));
    compact.remove(QChar(0x202F));
    QString virgule = valeur;
    virgule.replace(QLatin1Char('.'), QLatin1Char(','));
    if (!compact.contains(QStringLiteral("Total=") + valeur) && !compact.contains(QStringLiteral("Total=") + virgule))
        Echec(QStringLiteral("Tonnage total attendu ") + valeur + QStringLiteral(" t"));
    if (!resume.contains(QLatin1String("apres transmission=SUBMITTED")))
        Echec(QStringLiteral("Le dossier devrait être transmis à la Direction"));

    OuvrirEcran(QStringLiteral("TF_Liste_Dossiers"), QStringLiteral("Dossiers à contrôler"), QStringLiteral("CHEF"));
    OuvrirEcran(QStringLiteral("TF_Liste_Dossiers"), QStringLiteral("Liste des dossiers"), QStringLiteral("TOUS"));
    OuvrirEcran(QStringLiteral("TF_Planning"), QStringLiteral("Planning"));

    auto *stocks = qobject_cast<TF_Stocks *>(
        Afficher(FPrincipal, QStringLiteral("TF_Stocks"), QStringLiteral("Stocks et expédition"), QStringLiteral("JOURNEE"), ms));
    Ecrire(QStringLiteral("TEMPS  Stocks : %1 ms").arg(ms));
    if (!stocks) {
        Echec(QStringLiteral("Stocks : ouverture impossible"));
    } else {
        try {
            stocks->TestPeriode(QDate(2026, 10, 27), QDate(2026, 10, 23), QDate(2026, 10, 29));
            for (const QString &code : {QStringLiteral("JOURNEE"), QStringLiteral("EXP"), QStringLiteral("2C"),
                                        QStringLiteral("REC"), QStringLiteral("ETAT")}) {
                stocks->AllerA(code);
                QCoreApplication::processEvents();
                VerifierEcran(stocks, QStringLiteral("Stocks_") + code);
            }
        } catch (const std::exception &e) {
            Echec(QStringLiteral("Stocks : ") + Message(e));
        }
    }
    ViderMessages(QStringLiteral("Stocks"));
}

void TAutoTest::TableauDeBord()
{
    int ms = 0;
    auto *t = qobject_cast<TF_Tableau_Bord *>(
        Afficher(FPrincipal, QStringLiteral("TF_Tableau_Bord"), QStringLiteral("Tableau de bord"), QVariant(), ms));
    if (!t) {
        Echec(QStringLiteral("Tableau de bord : ouverture impossible"));
        ViderMessages(QStringLiteral("Tableau de bord"));
        return;
    }
    Ecrire(QStringLiteral("TEMPS  Tableau de bord : %1 ms").arg(ms));
    Ecrire(QStringLiteral("OK     Tableau de bord"));
    VerifierEcran(t, QStringLiteral("Tableau_Bord"));
    const std::pair<int, const char *> onglets[] = {
        {1, "Tableau_Fabrication"}, {5, "Tableau_Expeditions"}, {6, "Tableau_Stocks"}, {7, "Tableau_Evolution"}};
    for (const auto &[i, nom] : onglets) {
        t->AllerOnglet(i);
        QCoreApplication::processEvents();
        VerifierEcran(t, QString::fromLatin1(nom));
    }
    for (int i = 0; i <= 7; ++i) {
        try {
            t->AllerOnglet(i);
            QCoreApplication::processEvents();
            const QString xlsx = Temporaire(QStringLiteral("QUELTA_ORMIZAN_test_%1.xlsx").arg(i));
            const QString pdf = Temporaire(QStringLiteral("QUELTA_ORMIZAN_test_%1.pdf").arg(i));
            QFile::remove(xlsx);
            QFile::remove(pdf);
            EcrireExportXlsx(t->TestGrille(), QStringLiteral("Test"), xlsx);
            if (QFile::exists(xlsx))
                Ecrire(QStringLiteral("OK     Export XLSX onglet %1").arg(i));
            else
                Echec(QStringLiteral("Export XLSX onglet %1 non créé").arg(i));
            EcrireExportPdf(t->TestGrille(), QStringLiteral("Test"), pdf);
            if (QFile::exists(pdf))
                Ecrire(QStringLiteral("OK     Export PDF onglet %1").arg(i));
            else
                Echec(QStringLiteral("Export PDF onglet %1 non créé").arg(i));
            QFile::remove(xlsx);
            QFile::remove(pdf);
        } catch (const std::exception &e) {
            Echec(QStringLiteral("Export onglet %1 : %2").arg(i).arg(Message(e)));
        }
    }
    ViderMessages(QStringLiteral("Tableau de bord"));
}

void TAutoTest::Rapports()
{
    int ms = 0;
    auto *r = qobject_cast<TF_Rapports *>(
        Afficher(FPrincipal, QStringLiteral("TF_Rapports"), QStringLiteral("Rapports de production"), QVariant(), ms));
    if (!r) {
        Echec(QStringLiteral("Rapports : ouverture impossible"));
        ViderMessages(QStringLiteral("Rapports"));
        return;
    }
    Ecrire(QStringLiteral("TEMPS  Rapports de production : %1 ms").arg(ms));
    Ecrire(QStringLiteral("OK     Rapports de production"));
    const QDate du(2026, 10, 1), au(2026, 10, 31);
    try {
        r->TestPeriode(du, au, 2);
        QCoreApplication::processEvents();
        VerifierEcran(r, QStringLiteral("Rapports_Production"));
        r->AllerOnglet(1);
        QCoreApplication::processEvents();
        VerifierEcran(r, QStringLiteral("Rapports_Stocks"));
        r->AllerOnglet(0);
        const QString pdf = Temporaire(QStringLiteral("QUELTA_ORMIZAN_rapport.pdf"));
        const QString xlsx = Temporaire(QStringLiteral("QUELTA_ORMIZAN_rapport.xlsx"));
        QFile::remove(pdf);
        QFile::remove(xlsx);
        EcrireExportPdf(r->Grille(), QStringLiteral("Rapport test"), pdf);
        if (QFile::exists(pdf))
            Ecrire(QStringLiteral("OK     Rapport PDF ") + pdf);
        else
            Echec(QStringLiteral("Rapport PDF non créé"));
        EcrireExportXlsx(r->Grille(), QStringLiteral("Rapport test"), xlsx);
        if (QFile::exists(xlsx))
            Ecrire(QStringLiteral("OK     Rapport XLSX ") + xlsx);
        else
            Echec(QStringLiteral("Rapport XLSX non créé"));
        QFile::remove(pdf);
        QFile::remove(xlsx);
    } catch (const std::exception &e) {
        Echec(QStringLiteral("Rapport : ") + Message(e));
    }
    for (int i = 0; i <= 3; ++i) {
        try {
            r->TestPeriode(du, au, i < 2 ? 2 : 4);
            r->AllerOnglet(i % 2);
            QCoreApplication::processEvents();
            for (const bool enPdf : {true, false}) {
                const QString f = Temporaire(QStringLiteral("QUELTA_ORMIZAN_modele_%1.%2").arg(i).arg(enPdf ? QStringLiteral("pdf") : QStringLiteral("xlsx")));
                const QString format = enPdf ? QStringLiteral("PDF") : QStringLiteral("XLSX");
                QFile::remove(f);
                r->ExporterModele(f, enPdf);
                if (QFile::exists(f))
                    Ecrire(QStringLiteral("OK     Modèle %1 %2 : %3").arg(i).arg(format, f));
                else
                    Echec(QStringLiteral("Modèle %1 : fichier %2 non créé").arg(i).arg(format));
                QFile::remove(f);
            }
        } catch (const std::exception &e) {
            Echec(QStringLiteral("Modèle %1 : %2").arg(i).arg(Message(e)));
        }
    }
    r->AllerOnglet(0);
    ViderMessages(QStringLiteral("Rapports"));
}

void TAutoTest::ScenarioDirection()
{
    OuvrirProfil(QStringLiteral("dir"));
    OuvrirEcran(QStringLiteral("TF_Liste_Dossiers"), QStringLiteral("Dossiers à valider"), QStringLiteral("DIRECTION"));
    CapturesDossier(JOUR_TRANSMIS, QStringLiteral("M"), {QStringLiteral("CONTROLE")}, QStringLiteral("Direction"));
    CapturesDossier(JOUR_VALIDE, QStringLiteral("M"), {QStringLiteral("CONTROLE")}, QStringLiteral("Direction_valide"));
    TableauDeBord();
    Rapports();
    try {
        const QVariant id = Data1()->Valeur(
            QStringLiteral("SELECT id FROM dbo.dossiers_production WHERE statut = 'SUBMITTED' ORDER BY id DESC LIMIT 1"));
        if (!id.isNull()) {
            Data1()->Executer(QStringLiteral("SELECT dbo.P_Valider_Direction(:p0, :p1)"), {id, QStringLiteral("Validation auto-test")});
            Ecrire(QStringLiteral("OK     Validation Direction du dossier ") + id.toString());
        }
    } catch (const std::exception &e) {
        Echec(QStringLiteral("Validation Direction : ") + Message(e));
    }
    OuvrirEcran(QStringLiteral("TF_Journal"), QStringLiteral("Journal"));
}

void TAutoTest::ScenarioFour()
{
    OuvrirProfil(QStringLiteral("four"));
    CapturesDossier(JOUR_CONTROLE, QStringLiteral("M"), {QStringLiteral("FOURS")}, QStringLiteral("Four"));
}

void TAutoTest::ScenarioAdministration()
{
    OuvrirProfil(QStringLiteral("admin"));
    OuvrirEcran(QStringLiteral("TF_Utilisateurs"), QStringLiteral("Utilisateurs"));
    OuvrirEcran(QStringLiteral("TF_References"), QStringLiteral("Références"));
    int ms = 0;
    if (auto *p = qobject_cast<TF_Parametrage *>(
            Afficher(FPrincipal, QStringLiteral("TF_Parametrage"), QStringLiteral("Paramétrage"), QVariant(), ms))) {
        VerifierEcran(p, QStringLiteral("Parametrage"));
        p->AllerOnglet(1);
        QCoreApplication::processEvents();
        VerifierEcran(p, QStringLiteral("Parametrage_Calendrier"));
    }
    ViderMessages(QStringLiteral("Paramétrage"));
    OuvrirEcran(QStringLiteral("TF_Journal"), QStringLiteral("Journal"));
    OuvrirEcran(QStringLiteral("TF_Liste_Dossiers"), QStringLiteral("Liste des dossiers (admin)"), QStringLiteral("TOUS"));
}

// Pictures of the report builder for review (run under xvfb-run, not part of the tests):
//   apercu_etats DOSSIER                 the designer and the print preview on sample rows
//   apercu_etats DOSSIER --base NOM [--mdp MOT]   also the production reports (daily and
//                                        monthly) of database NOM on the local server, to PDF
//                                        and Excel; MOT: the administrator's password
//                                        ("admin" by default; a demonstration database's is
//                                        the deployment setting [DEMO] MotDePasse)
// Convert the PDF pages with: pdftoppm -r 60 -png DOSSIER/rapport_mensuel.pdf DOSSIER/page
#include "base/Deploiement.h"
#include "data/U_Data1.h"
#include "screens/reports/CanevasEtat.h"
#include "core/etats/ColonnesRapports.h"
#include "screens/reports/ConcepteurEtat.h"
#include "screens/reports/RenduEtat.h"
#include "screens/reports/U_Etats.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <cstdio>

namespace {

const QStringList &PRODUCTION = ColonnesProduction();

TJeuDonnees Exemple()
{
    QStringList noms;
    QVector<QMetaType> types;
    for (const QString &c : PRODUCTION) {
        noms << c.section(QLatin1Char('|'), 0, 0);
        const QString f = c.section(QLatin1Char('|'), 2, 2);
        types << QMetaType(f == QLatin1String("D") ? QMetaType::QDate : f.isEmpty() ? QMetaType::QString : QMetaType::Double);
    }
    QVector<QVector<QVariant>> r;
    for (int i = 0; i < 40; ++i) {
        QVector<QVariant> l;
        for (int c = 0; c < noms.size(); ++c)
            if (types.at(c).id() == QMetaType::QDate)
                l << QDate(2026, 3, 1).addDays(i / 2);
            else if (types.at(c).id() == QMetaType::QString)
                l << (i % 2 ? QStringLiteral("B12") : QStringLiteral("آجر B08"));
            else
                l << (PRODUCTION.at(c).section(QLatin1Char('|'), 2, 2) == QLatin1String("P") ? 2.5 + (i % 7) * 0.375 : 1000.0 + i * 37 + c * 11);
        r << l;
    }
    return TJeuDonnees(noms, types, r);
}

void Enregistrer(QWidget *w, const QString &fichier)
{
    w->grab().save(fichier);
    printf("%s\n", qPrintable(fichier));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        fprintf(stderr, "usage : apercu_etats DOSSIER [--base NOM]\n");
        return 2;
    }
    const QDir dossier(args.at(1));
    QDir().mkpath(dossier.path());
    const int base = int(args.indexOf(QStringLiteral("--base")));
    TData1 data; // the program's data module (the designer's save and the templates)
    if (base < 0) {
        fprintf(stderr, "sans --base : seules les images du concepteur et de l'aperçu\n");
    } else {
        data.Connecter(QStringLiteral("."), args.value(base + 1), false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        const int mdp = int(args.indexOf(QStringLiteral("--mdp")));
        data.OuvrirSession(QStringLiteral("admin"), mdp < 0 ? QStringLiteral("admin") : args.value(mdp + 1));
    }

    const TJeuDonnees exemple = Exemple();
    const QString titre = QStringLiteral("Rapport de production journalier - Production");
    const QString sousTitre = QStringLiteral("EURL ORMIZAN  -  Période du 01/03/2026 au 20/03/2026, équipe A");
    TEtat etat(exemple, QStringLiteral("RAPPORT_PRODUCTION_J"), QStringLiteral("Rapport journalier - Production"), base < 0 ? nullptr : &data);
    if (base < 0) { // no server: the standard template directly
        etat.Colonnes = ColonnesEtat(PRODUCTION);
        etat.R = ModeleStandard(etat.Colonnes);
        etat.Variables = {{QStringLiteral("Titre"), titre}, {QStringLiteral("SousTitre"), sousTitre}};
        etat.Horloge = [] { return QDateTime::currentDateTime(); };
    } else
        etat.Preparer(titre, sousTitre, PRODUCTION);

    {
        TFicheConcepteurEtat d(etat);
        d.resize(1500, 860);
        d.show();
        d.Canevas()->Choisir(2, 3);
        app.processEvents();
        Enregistrer(&d, dossier.filePath(QStringLiteral("concepteur.png")));
        d.Canevas()->Choisir(0, -1);
        app.processEvents();
        Enregistrer(&d, dossier.filePath(QStringLiteral("concepteur_bande.png")));
        d.MiseEnPage();
        app.processEvents();
        Enregistrer(&d, dossier.filePath(QStringLiteral("concepteur_page.png")));
        d.C_Orientation->setCurrentIndex(0); // portrait: the columns run past the right margin
        app.processEvents();
        Enregistrer(&d, dossier.filePath(QStringLiteral("concepteur_portrait.png")));
    }
    {
        const auto rendu = etat.Rendu();
        MontrerApercu(*rendu, etat.FLibelle, nullptr, [&](QPrintPreviewDialog &apercu) {
            QTimer::singleShot(800, &apercu, [&] {
                Enregistrer(&apercu, dossier.filePath(QStringLiteral("apercu.png")));
                apercu.reject();
            });
        });
    }

    if (base >= 0) {
        const QString au = data.Valeur(QStringLiteral("SELECT max(date_operationnelle)::text FROM dbo.V_Dossiers")).toString();
        const QString du = data.Valeur(QStringLiteral("SELECT min(date_operationnelle)::text FROM dbo.V_Dossiers")).toString();
        const PJeuDonnees mois = data.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Rapport_Production(:p0, :p1, 'M')"), {du, au});
        const QString periode = QStringLiteral("EURL ORMIZAN  -  Période du %1 au %2")
                                    .arg(QDate::fromString(du, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")),
                                         QDate::fromString(au, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")));
        for (bool pdf : {true, false}) {
            const QString f = dossier.filePath(pdf ? QStringLiteral("rapport_mensuel.pdf") : QStringLiteral("rapport_mensuel.xlsx"));
            ExporterEtat(*mois, QStringLiteral("RAPPORT_PRODUCTION_M"), QStringLiteral("Rapport mensuel - Production"), PRODUCTION,
                         QStringLiteral("Rapport de production mensuel - Production"), periode, f, pdf);
            printf("%s (%d lignes)\n", qPrintable(f), mois->NbLignes());
        }
        const PJeuDonnees jours = data.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Rapport_Production(:p0, :p1, 'J')"), {du, au});
        const QString f = dossier.filePath(QStringLiteral("rapport_journalier.pdf"));
        ExporterEtat(*jours, QStringLiteral("RAPPORT_PRODUCTION_J"), QStringLiteral("Rapport journalier - Production"), PRODUCTION,
                     QStringLiteral("Rapport de production journalier - Production"), periode, f, true);
        printf("%s (%d lignes)\n", qPrintable(f), jours->NbLignes());
    }
    return 0;
}

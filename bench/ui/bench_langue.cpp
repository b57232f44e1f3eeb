// Changing the language of the whole open program (the main window and five open
// screens, French to Arabic) against building the same five screens in French, in
// alternating rounds of the same run.
#include "../sql/OutilsBench.h"
#include "app/U_PRINCIPAL.h"
#include "screens/Ecrans.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 5;
    const QString nom = QStringLiteral("BENCH_LANGUE");
    qint64 tConstruction = 0, tChangement = 0;
    int pages = 0;
    {
        TData1 d;
        NouvelleBase(d, nom);
        d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        EnregistrerEcransProgramme();
        DefinirLangue(QStringLiteral("FR"));
        TF_PRINCIPAL w;
        w.SansConfirmationFermeture = true;
        w.resize(1366, 768);
        w.Demarrer();
        w.show();
        QApplication::processEvents();
        const QVector<QPair<QString, QString>> ecrans = {
            {QStringLiteral("TF_Liste_Dossiers"), QStringLiteral("Liste des dossiers")},
            {QStringLiteral("TF_Utilisateurs"), QStringLiteral("Utilisateurs et droits")},
            {QStringLiteral("TF_References"), QStringLiteral("Produits et références")},
            {QStringLiteral("TF_Parametrage"), QStringLiteral("Équipes et rotations")},
            {QStringLiteral("TF_Planning"), QStringLiteral("Planning des équipes")},
        };
        auto construire = [&] {
            for (const auto &[classe, titre] : ecrans)
                if (!w.AfficherEcran(classe, titre, classe == QLatin1String("TF_Liste_Dossiers") ? QVariant(QStringLiteral("TOUS")) : QVariant()))
                    qFatal("écran %s non ouvert", qPrintable(classe));
            QApplication::processEvents();
        };
        // Warm-up round (first use of the table, fonts, styles).
        construire();
        ChangerLangue(QStringLiteral("AR"));
        ChangerLangue(QStringLiteral("FR"));
        w.FermerPages();
        for (int i = 0; i < n; ++i) {
            QElapsedTimer t;
            t.start();
            construire();
            tConstruction += t.nsecsElapsed();
            pages = w.NombrePages();
            t.restart();
            ChangerLangue(QStringLiteral("AR"));
            QApplication::processEvents();
            tChangement += t.nsecsElapsed();
            if (LangueCourante() != QLatin1String("AR") || QApplication::layoutDirection() != Qt::RightToLeft)
                qFatal("langue non changée");
            ChangerLangue(QStringLiteral("FR"));
            w.FermerPages();
            QApplication::processEvents();
        }
        DefinirLangue(QStringLiteral("FR"));
    }
    SupprimerBase(nom);
    printf("Passage FR -> AR du programme ouvert (fenêtre principale + %d écrans) : %.1f ms / construction des "
           "mêmes écrans en français : %.1f ms ; rapport %.2f  (objectif <= 1 ; %d tours)\n",
           pages, tChangement / 1e6 / n, tConstruction / 1e6 / n, double(tChangement) / double(tConstruction), n);
    return 0;
}

// A refresh of the open journal screen (5 000 lines shown of a one-million-line
// journal: the query, the grid's model, its columns and widths, the detail, the
// drawing) against running the screen's bare statement on the same connection, in
// alternating blocks of the same run.
#include "../sql/JournalBench.h"
#include "../sql/OutilsBench.h"
#include "screens/admin/U_Journal.h"
#include "core/Contexte.h"
#include "core/Requete.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 10;
    const int lignes = argc > 2 ? atoi(argv[2]) : 1000000;
    const QString nom = QStringLiteral("BENCH_ECRAN_JOURNAL");
    double rapport = 0;
    int affichees = 0;
    {
        TData1 d;
        NouvelleBase(d, nom);
        RemplirJournal(nom, lignes);
        // The screen's today is the newest line's day.
        const QDate fin = d.Valeur(QStringLiteral("SELECT max(date_action)::date FROM dbo.journal_audit")).toDate();
        DefinirContexteUI([fin] { return fin; }, [](const QString &) { return true; });

        TF_Journal *e = TF_Base::Creer<TF_Journal>();
        e->resize(1600, 900);
        e->show();
        e->Initialiser(QVariant());
        QApplication::processEvents();
        affichees = e->Q->Jeu().NbLignes();
        if (affichees != TF_Journal::LIGNES_MAX)
            qFatal("écran du journal : %d lignes au lieu de %d", affichees, TF_Journal::LIGNES_MAX);

        // The same statement and parameters as the screen, read bare.
        const TParametres p = e->Parametres();
        const QString sql = TF_Journal::Sql();
        auto ecran = [&](int) {
            e->Recharger();
            QApplication::processEvents();
        };
        auto requete = [&](int) {
            if (d.Ouvrir(sql, p)->NbLignes() != TF_Journal::LIGNES_MAX)
                qFatal("requête nue : nombre de lignes inattendu");
        };
        ecran(0), requete(0);
        rapport = RapportAlterne(n, 1, ecran, requete);
        delete e;
    }
    SupprimerBase(nom);
    printf("Écran du journal rafraîchi (%d lignes affichées sur %d) / requête nue de la vue : %.2f  (objectif <= 2 ; %d de chaque)\n",
           affichees, lignes, rapport, n);
    return 0;
}

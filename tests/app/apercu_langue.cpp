// Writes pictures of the main window and a few screens in Arabic and in the bilingual
// mode (not run by ctest): apercu_langue OUTPUT_FOLDER, under xvfb-run, with the local
// server started (ormizan-admin local start).
#include "../../bench/sql/OutilsBench.h"
#include "app/U_PRINCIPAL.h"
#include "screens/Ecrans.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QLayout>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString sortie = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(sortie);
    const QString nom = QStringLiteral("APERCU_LANGUE");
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
        app.processEvents();
        for (const QString &langue : {QStringLiteral("AR"), QStringLiteral("FA")}) {
            ChangerLangue(langue);
            app.processEvents();
            app.processEvents();
            w.grab().save(sortie + QStringLiteral("/principal_%1.png").arg(langue));
            // Width each part of the window needs, for the review of the pictures.
            printf("%s: window %d needs %d; ribbon needs %d\n", qPrintable(langue), w.width(),
                   w.layout() ? w.layout()->totalMinimumSize().width() : -1, w.Ribbon->minimumSizeHint().width());
            for (QToolButton *b : w.Ribbon->findChildren<QToolButton *>())
                if (b->isVisible())
                    printf("  button x %d w %d min %d hint %d max %d: %s\n", b->x(), b->width(), b->minimumWidth(), b->sizeHint().width(),
                           b->maximumWidth(), qPrintable(b->text().replace(QLatin1Char('\n'), QLatin1Char('|'))));
            for (QWidget *c : w.findChildren<QWidget *>())
                if (c->isVisible() && c->minimumSizeHint().width() > 900)
                    printf("  %s %s needs %d: %s\n", c->metaObject()->className(), qPrintable(c->objectName()),
                           c->minimumSizeHint().width(), qPrintable(c->property("text").toString().left(80)));
        }
        ChangerLangue(QStringLiteral("FR"));
        const QVector<QPair<QString, QVariant>> ecrans = {
            {QStringLiteral("TF_Liste_Dossiers"), QStringLiteral("TOUS")}, {QStringLiteral("TF_Utilisateurs"), QVariant()},
            {QStringLiteral("TF_References"), QVariant()},                 {QStringLiteral("TF_Parametrage"), QVariant()},
            {QStringLiteral("TF_Planning"), QVariant()},                   {QStringLiteral("TF_Stocks"), QStringLiteral("JOURNEE")},
            {QStringLiteral("TF_Journal"), QVariant()},                    {QStringLiteral("TF_Rapports"), QVariant()},
            {QStringLiteral("TF_Tableau_Bord"), QVariant()},
        };
        for (const auto &[classe, param] : ecrans)
            w.AfficherEcran(classe, classe.mid(3), param);
        const PJeuDonnees courant = d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ouvrir_Dossier_Courant()"));
        if (courant->NbLignes() > 0)
            w.OuvrirDossier(courant->Valeur(0, QStringLiteral("id")).toInt());
        for (const QString &langue : {QStringLiteral("AR"), QStringLiteral("FA")}) {
            ChangerLangue(langue);
            for (int i = 0; i < w.PAGE_PR->count(); ++i) {
                w.PAGE_PR->setCurrentIndex(i);
                app.processEvents();
                QString cle = w.PAGE_PR->widget(i)->property("cle").toString();
                cle.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
                w.grab().save(sortie + QStringLiteral("/ecran_%1_%2_%3.png").arg(langue).arg(i).arg(cle.left(30)));
            }
        }
        ChangerLangue(QStringLiteral("FR"));
        w.FermerPages();
    }
    SupprimerBase(nom);
    return 0;
}

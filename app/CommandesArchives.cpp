// The main window's archive commands: archive the working database, open an archive into
// the user's archive database, return to the working database. The server's backup service
// does the backups, packing, extraction and restores; the request is left on the interface
// thread, and followed on a worker with a progress window; the switch of the session runs
// on the interface thread once the work is done.
#include "app/FicheProgression.h"
#include "app/U_PRINCIPAL.h"
#include "data/Archives.h"
#include "base/Erreurs.h"
#include "app/U_Choix_Archive.h"
#include "data/U_Data1.h"
#include "ui/Messages.h"
#include "ui/TraductionFormes.h"

#include <QFileInfo>
#include <QPointer>

namespace {

QString TexteErreur(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return MessageErreur(x);
    } catch (...) {
        return QStringLiteral("Erreur inconnue.");
    }
}

} // namespace

void TF_PRINCIPAL::ArchiverLaBase()
{
    if (ModeAutoTest()) {
        CapturerMessage(QStringLiteral("DIALOGUE Archiver la base"));
        return;
    }
    if (FTravailArchive || !Data1())
        return;
    TDemandeServeur demande;
    try {
        demande = DemanderAuServeur(*Data1(), DEMANDE_ARCHIVER);
    } catch (const std::exception &e) {
        Erreur(QStringLiteral("Sauvegarde échouée :\r\n") + MessageErreur(e));
        return;
    }
    FTravailArchive = true;
    auto resultat = std::make_shared<TResultatArchivage>();
    LancerAvecProgression(
        QStringLiteral("Archiver la base"),
        [demande, resultat](const TRapportProgression &rapport) {
            *resultat = LireResultatArchivage(AttendreDemande(demande, rapport));
        },
        [moi = QPointer<TF_PRINCIPAL>(this), resultat](std::exception_ptr e) {
            if (!moi)
                return;
            moi->FTravailArchive = false;
            if (e) {
                Erreur(QStringLiteral("Sauvegarde échouée :\r\n") + TexteErreur(e));
                return;
            }
            if (!resultat->Avertissement.isEmpty())
                Attention(QStringLiteral("Compression impossible, l'archive reste au format .ghbak :\r\n")
                          + resultat->Avertissement);
            Info(QStringLiteral("Sauvegarde réussie et vérifiée :\r\n") + resultat->Fichier);
        },
        this);
}

void TF_PRINCIPAL::OuvrirUneArchive()
{
    if (ModeAutoTest()) {
        CapturerMessage(QStringLiteral("DIALOGUE Ouvrir une archive"));
        return;
    }
    if (FTravailArchive || !Data1())
        return;
    TListeArchives liste;
    try {
        liste = ListerArchives(*Data1());
    } catch (const std::exception &e) {
        Erreur(QStringLiteral("Archive non ouverte :\r\n") + MessageErreur(e));
        return;
    }
    const QString fichier = ChoisirArchive(liste);
    if (!fichier.isEmpty())
        OuvrirArchiveFichier(fichier);
}

void TF_PRINCIPAL::OuvrirArchiveFichier(const QString &AFichier)
{
    if (FTravailArchive || !Data1() || !AbandonSaisiePages())
        return;
    TDemandeServeur demande;
    try {
        // The server's service reads the archive of that name in the server's backup folder.
        demande = DemanderAuServeur(*Data1(), DEMANDE_RESTAURER, QFileInfo(AFichier).fileName());
    } catch (const std::exception &e) {
        Erreur(QStringLiteral("Archive non ouverte :\r\n") + MessageErreur(e));
        return;
    }
    FTravailArchive = true;
    auto base = std::make_shared<QString>();
    LancerAvecProgression(
        QStringLiteral("Ouvrir une archive"),
        [demande, base](const TRapportProgression &rapport) { *base = AttendreDemande(demande, rapport); },
        [moi = QPointer<TF_PRINCIPAL>(this), base, AFichier](std::exception_ptr e) {
            if (!moi)
                return;
            moi->FTravailArchive = false;
            if (!e) {
                moi->FermerPages();
                try {
                    Data1()->BasculerBase(*base);
                } catch (...) {
                    e = std::current_exception();
                }
            }
            if (e) {
                Erreur(QStringLiteral("Archive non ouverte :\r\n") + TexteErreur(e));
                moi->ApresChangementArchive(Data1()->ArchiveOuverte ? moi->FichierArchive : QString());
                return;
            }
            moi->ApresChangementArchive(AFichier);
        },
        this);
}

void TF_PRINCIPAL::FermerArchive()
{
    TData1 *d = Data1();
    if (FTravailArchive || !d || !d->ArchiveOuverte || !AbandonSaisiePages())
        return;
    const QString archive = d->Parametres().Base;
    FermerPages();
    try {
        d->BasculerBase(BaseDeTravail(archive));
    } catch (const std::exception &e) {
        Erreur(QStringLiteral("Retour à la base de travail impossible :\r\n") + MessageErreur(e));
        return;
    }
    SupprimerBaseArchive(*d); // the server's service drops the user's archive database
    ApresChangementArchive(QString());
}

void TF_PRINCIPAL::ApresChangementArchive(const QString &AFichier)
{
    AppliquerDroits();
    RafraichirPoste();
    MettreAJourPages();
    FichierArchive = AFichier;
    MettreAJourArchive();
    AppliquerTraductionForme(this);
}

#include "ui/Export.h"
#include "base/Erreurs.h"
#include "core/Contexte.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

QString NomFichierPropre(const QString &titre)
{
    QString t = titre;
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        t.replace(c, QLatin1Char('-'));
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return t.trimmed().left(150);
}

namespace {

void Ecrire(TGrille *grille, const QString &titre, const QString &fichier, bool pdf)
{
    if (pdf)
        EcrireExportPdf(grille, titre, fichier);
    else
        EcrireExportXlsx(grille, titre, fichier);
}

QString MessageEchec(const QString &fichier, const std::exception &e)
{
    const auto *o = dynamic_cast<const EOrmizan *>(&e);
    const QString systeme = o ? o->Message() : QString::fromLocal8Bit(e.what());
    return QStringLiteral("Le fichier n'a pas pu être enregistré :\r\n") + QDir::toNativeSeparators(fichier)
           + QStringLiteral("\r\n\r\n") + systeme + QStringLiteral("\r\n\r\n")
           + QStringLiteral("Fermez le fichier s'il est ouvert, ou choisissez un autre nom.");
}

} // namespace

void ExporterGrille(TGrille *grille, const QString &titre, bool pdf)
{
    if (!grille)
        return;
    const QString extension = pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    if (ModeAutoTest()) {
        const QString fichier = QDir(QDir::tempPath()).filePath(NomFichierPropre(titre) + QLatin1Char('.') + extension);
        try {
            Ecrire(grille, titre, fichier, pdf);
            CapturerMessage(QStringLiteral("EXPORT   ") + fichier);
        } catch (const std::exception &e) {
            Erreur(MessageEchec(fichier, e));
        }
        return;
    }

    // "Description (*.ext)|*.ext": the part before "|" is the dialog's filter.
    const QString filtre = Traduire(pdf ? QStringLiteral("Document PDF (*.pdf)|*.pdf")
                                        : QStringLiteral("Classeur Excel (*.xlsx)|*.xlsx"))
                               .section(QLatin1Char('|'), 0, 0);
    const QString propose =
        NomFichierPropre(titre + QLatin1Char(' ') + AujourdhuiUI().toString(QStringLiteral("yyyy-MM-dd")));
    QFileDialog dialogue(QApplication::activeWindow(), TitreApplication());
    dialogue.setAcceptMode(QFileDialog::AcceptSave);
    dialogue.setNameFilter(filtre);
    dialogue.setDefaultSuffix(extension);
    dialogue.selectFile(propose + QLatin1Char('.') + extension);
    dialogue.setLabelText(QFileDialog::Accept, Traduire(QStringLiteral("Enregistrer")));
    dialogue.setLabelText(QFileDialog::Reject, Traduire(QStringLiteral("Annuler")));
    dialogue.setLabelText(QFileDialog::FileName, Traduire(QStringLiteral("Nom du fichier :")));
    dialogue.setLabelText(QFileDialog::FileType, Traduire(QStringLiteral("Type :")));
    dialogue.setLabelText(QFileDialog::LookIn, Traduire(QStringLiteral("Dossier :")));
    dialogue.setOption(QFileDialog::DontConfirmOverwrite, true);
    QString fichier;
    for (;;) {
        if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
            return;
        fichier = dialogue.selectedFiles().constFirst();
        if (!QFileInfo::exists(fichier)
            || Confirmer(QStringLiteral("Le fichier existe déjà :\r\n") + QDir::toNativeSeparators(fichier)
                         + QStringLiteral("\r\n\r\nLe remplacer ?")))
            break;
    }

    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Ecrire(grille, titre, fichier, pdf);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Erreur(MessageEchec(fichier, e));
        return;
    }
    if (Confirmer(QStringLiteral("Fichier enregistré :\r\n") + QDir::toNativeSeparators(fichier)
                  + QStringLiteral("\r\n\r\nOuvrir le fichier ?")))
        QDesktopServices::openUrl(QUrl::fromLocalFile(fichier));
}

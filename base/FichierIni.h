#pragma once
// Minimal INI file model: sections and keys keep their order, lookups ignore case
// (as Windows INI files do), values are taken verbatim (no list or quote magic).
#include <QString>
#include <QList>
#include <QPair>

class TFichierIni {
public:
    // Parses INI text; unreadable lines are ignored, never fatal.
    static TFichierIni Analyser(const QString &texte);
    // Reads a file; a missing or unreadable file gives an empty model.
    static TFichierIni Lire(const QString &chemin);

    bool Contient(const QString &section, const QString &cle) const;
    QString Valeur(const QString &section, const QString &cle, const QString &defaut = QString()) const;
    void Ecrire(const QString &section, const QString &cle, const QString &valeur);
    // Copies every key of `autre` over this one.
    void Fusionner(const TFichierIni &autre);

    QString Texte() const;
    // Writes atomically (temporary file then rename); owner-only permissions when asked.
    // Returns false (and leaves any previous file intact) on failure.
    bool Enregistrer(const QString &chemin, bool proprietaireSeul, QString *erreur = nullptr) const;

private:
    struct Section {
        QString nom;
        QList<QPair<QString, QString>> cles;
    };
    QList<Section> FSections;
    Section *Trouver(const QString &nom);
    const Section *Trouver(const QString &nom) const;
};

#pragma once
// Small data sets shaped like the ones the screens receive from the server.
#include "data/JeuDonnees.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>

inline QVariant Nul(QMetaType::Type t) { return QVariant(QMetaType(t)); }

// Production rows: two products, a Null here and there.
inline TJeuDonnees JeuProduction()
{
    const QStringList noms = {"id", "produit", "date_op", "saisi_le", "heure", "briques", "taux", "valide", "commentaire", "tonnage"};
    const QVector<QMetaType> types = {QMetaType(QMetaType::Int),     QMetaType(QMetaType::QString),
                                      QMetaType(QMetaType::QDate),   QMetaType(QMetaType::QDateTime),
                                      QMetaType(QMetaType::QTime),   QMetaType(QMetaType::LongLong),
                                      QMetaType(QMetaType::Double),  QMetaType(QMetaType::Bool),
                                      QMetaType(QMetaType::QString), QMetaType(QMetaType::Double)};
    auto ligne = [](int id, const char *produit, int jour, qlonglong briques, double taux, bool valide,
                    const char *commentaire, double tonnage) {
        return QVector<QVariant>{id, QString::fromUtf8(produit), QDate(2026, 12, jour),
                                 QDateTime(QDate(2026, 12, jour), QTime(6 + jour, 30)), QTime(6, jour),
                                 briques, taux, valide, QString::fromUtf8(commentaire), tonnage};
    };
    QVector<QVector<QVariant>> lignes = {
        ligne(10, "B12", 1, 12000, 2.5, true, "RAS", 31.5),
        ligne(11, "B08", 1, 8000, 4.0, false, "Casse élevée", 18.25),
        ligne(12, "B12", 2, 15000, 3.5, true, "", 39.0),
        ligne(13, "B08", 2, 9000, 1.0, true, "RAS", 20.5),
        ligne(14, "B12", 3, 3000, 6.0, false, "Arrêt ligne 2", 7.75),
    };
    lignes[4][6] = Nul(QMetaType::Double); // taux not computed
    lignes[2][8] = Nul(QMetaType::QString);
    return TJeuDonnees(noms, types, lignes);
}

// The same rows after a reload: row 12 changed, row 11 gone, row 15 added, order changed.
inline TJeuDonnees JeuProductionRecharge()
{
    TJeuDonnees j = JeuProduction();
    QStringList noms;
    QVector<QMetaType> types;
    for (int c = 0; c < j.NbColonnes(); ++c) {
        noms << j.NomColonne(c);
        types << j.TypeColonne(c);
    }
    QVector<QVector<QVariant>> lignes;
    for (int l : {4, 3, 2, 0}) {
        QVector<QVariant> v;
        for (int c = 0; c < j.NbColonnes(); ++c)
            v << j.Valeur(l, c);
        lignes << v;
    }
    lignes[2][5] = qlonglong(15500);
    QVector<QVariant> nouvelle = lignes[0];
    nouvelle[0] = 15;
    lignes << nouvelle;
    return TJeuDonnees(noms, types, lignes);
}

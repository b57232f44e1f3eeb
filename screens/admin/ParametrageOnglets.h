#pragma once
// The five tabs of the settings screen: caption, statement, columns, the server tables
// each follows and the field that identifies its rows.
#include <QString>
#include <QStringList>
#include <QVector>

struct TOngletParametrage {
    QString Titre;
    QString Sql;
    QStringList Colonnes;
    QStringList Tables;
    QString ChampCle; // empty: rows keep their position across reloads
    QStringList Cle;    // fields that identify the record an edit dialog writes
    QStringList Suivis; // fields the dialog shows: changed by someone else meanwhile, it is told
};

enum TNumeroOnglet { ongEquipes, ongCalendriers, ongPostes, ongEquipements, ongParametres, NB_ONGLETS };

const QVector<TOngletParametrage> &OngletsParametrage();

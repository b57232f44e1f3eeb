-- Indexes of the production, stock and audit tables.

CREATE INDEX IX_sorties_dossier ON dbo.sorties_fours (dossier_id, four)
    INCLUDE (produit_id, nb_wagons, nb_briques, tonnage, annule);

CREATE INDEX IX_expeditions_jour ON dbo.expeditions (date_operationnelle, produit_id)
    INCLUDE (nb_palettes, annule);

CREATE INDEX IX_validations_dossier ON dbo.validations (dossier_id, date_action);

CREATE INDEX IX_audit_date ON dbo.journal_audit (date_action);

CREATE INDEX IX_audit_dossier ON dbo.journal_audit (dossier_id);
GO

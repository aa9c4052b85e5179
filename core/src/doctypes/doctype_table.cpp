/*
 * Defines the document types a text can be classified as and finds them by key. The table is built
 * on first use, never changes and is handed out by reference or pointer, so the classification and
 * the option functions here all work on the same entries. Classification walks the domains to
 * score the key phrases, then puts the chosen type's key into the terms as the "doctype" option;
 * doctype_option reads that option back, and type_defaults draws from it the setting the type
 * brings along. The order of the table therefore matters to scoring, and its keys matter to the
 * option.
 */
#include "zephane/doctypes/doctype.h"

namespace zephane::doctypes {

namespace {

// These names make the dates_all column readable in rows that are filled by position. The value
// reaches callers through type_defaults: true for "assignation", false for "contrat".
constexpr bool yes = true;
constexpr bool no = false;
// Marks a type without a default profile, such as "cr_reunion" or "courrier". classify_counted
// checks the column for emptiness before it looks the profile up, so when the automatic choice
// finds no profile in the text, these types leave the profile unset.
constexpr std::string_view no_profile{};

// The compiled-in domains and types, in table order. Columns of a type: key, label,
// default profile, dates_all, folded key phrases, summary.
const std::vector<DocDomain>& domain_table() {
  // Rules for a new row. The type key must be unique across all domains, because the look-up stops
  // at the first match, and must not be "auto", which classification takes as a request to choose.
  // Key phrases are searched in folded text, so they are written without capitals or accents, and
  // on one line, since the units of a document are searched separately. The default profile serves
  // only when an automatic profile choice finds too few matches. The domain key "correspondance"
  // is also compared by name in the scoring: renaming it here alone would end the halving of its
  // scores.
  static const std::vector<DocDomain> table{
      {"juridique",
       "Juridique",
       {
           {"contrat",
            "Contrat",
            "juriste",
            no,
            {"entre les soussignes", "il a ete convenu", "contrat de", "convention de",
             "le present contrat", "fait en deux exemplaires", "ci-apres denomme"},
            "Les parties sont masquées : noms, sociétés, numéros SIREN, adresses, coordonnées, "
            "référence du contrat. Les dates de signature, les clauses et les montants restent "
            "lisibles."},
           {"statuts",
            "Statuts de société",
            "juriste",
            no,
            {"statuts", "objet social", "capital social", "associes", "siege social", "gerance"},
            "Les associés, dirigeants et leurs adresses sont masqués. Les articles, le capital et "
            "l'objet social restent lisibles."},
           {"pv_ag",
            "Procès-verbal d'assemblée",
            "juriste",
            no,
            {"proces-verbal de l'assemblee", "assemblee generale", "ordre du jour", "resolution",
             "quorum"},
            "Les participants et leurs votes nominatifs sont masqués. Les résolutions et la date "
            "de l'assemblée restent lisibles."},
           {"assignation",
            "Assignation",
            "avocat",
            yes,
            {"assignation", "a comparaitre", "plaise au tribunal", "par ces motifs",
             "commissaire de justice"},
            "Les parties, avocats, huissiers, adresses et références de procédure sont masqués, "
            "ainsi que les dates qui situent l'affaire."},
           {"conclusions",
            "Conclusions",
            "avocat",
            yes,
            {"conclusions", "plaise a la cour", "plaise au tribunal", "par ces motifs", "rg n",
             "bordereau de pieces"},
            "Les parties, conseils, numéros RG et dates de procédure sont masqués. L'argumentation "
            "et les textes cités restent lisibles."},
           {"decision",
            "Jugement, arrêt, ordonnance",
            "avocat",
            yes,
            {"au nom du peuple francais", "jugement", "arret", "ordonnance", "le tribunal",
             "la cour", "statuant", "dispositif"},
            "Les parties, témoins, magistrats et greffiers, les numéros de procédure et les dates "
            "sont masqués. Les motifs et le dispositif restent lisibles."},
           {"acte_notarie",
            "Acte notarié",
            "notaire",
            no,
            {"par-devant", "notaire", "comparants", "acte authentique", "reference cadastrale",
             "cadastre", "minute"},
            "Les comparants, références cadastrales, adresses et numéros d'acte sont masqués. Les "
            "clauses et les prix restent lisibles."},
           {"bail",
            "Bail",
            "immobilier",
            no,
            {"bail", "bailleur", "locataire", "preneur", "depot de garantie", "loyer"},
            "Le bailleur, le locataire, l'adresse du logement et les garants sont masqués. Le "
            "loyer, la durée et les clauses restent lisibles."},
           {"pv_constat",
            "Procès-verbal (constat, réunion, infraction)",
            "commissaire",
            yes,
            {"proces-verbal", "proces verbal de constat", "constatons", "avons constate",
             "infraction"},
            "Les personnes présentes, les lieux précis et les dates sont masqués. Les "
            "constatations restent lisibles."},
           {"mise_en_demeure",
            "Mise en demeure",
            "avocat",
            no,
            {"mise en demeure", "mettre en demeure", "faute de quoi", "dans un delai de",
             "lettre recommandee"},
            "L'expéditeur, le destinataire, leurs adresses et les références sont masqués. Les "
            "sommes et délais restent lisibles."},
           {"cgv",
            "Conditions générales de vente",
            "juriste",
            no,
            {"conditions generales de vente", "conditions generales d'utilisation", "cgv",
             "droit de retractation"},
            "Seules les coordonnées de la société et de ses contacts sont masquées. Les clauses "
            "restent lisibles."},
           {"reclamation",
            "Réclamation, saisine du médiateur",
            "mediateur",
            no,
            {"reclamation", "saisine du mediateur", "mediateur de", "numero client", "litige"},
            "Le réclamant, l'entreprise visée, les numéros de client et de dossier sont masqués. "
            "Le litige reste lisible."},
           {"avis_mediateur",
            "Avis ou recommandation du médiateur",
            "mediateur",
            yes,
            {"recommandation du mediateur", "avis du mediateur", "le mediateur",
             "proposition de solution"},
            "Les parties, références de dossier et dates sont masquées. L'analyse et la "
            "recommandation restent lisibles."},
           {"protocole",
            "Protocole d'accord, transaction",
            "avocat",
            no,
            {"protocole d'accord", "transaction", "concessions reciproques", "article 2044"},
            "Les parties, leurs conseils et les références sont masqués. Les concessions et "
            "montants restent lisibles."},
       }},
      {"rh",
       "Ressources humaines",
       {
           {"bulletin_paie",
            "Bulletin de paie",
            "rh",
            no,
            {"bulletin de paie", "bulletin de salaire", "salaire brut", "net a payer",
             "cotisations", "matricule"},
            "Le salarié, son matricule, son n° de sécurité sociale et l'employeur sont masqués. "
            "Les rubriques et montants restent lisibles."},
           {"contrat_travail",
            "Contrat de travail",
            "rh",
            no,
            {"contrat de travail", "contrat a duree", "periode d'essai", "le salarie",
             "l'employeur", "convention collective"},
            "Le salarié, l'employeur, leurs adresses et identifiants sont masqués. Le poste, la "
            "rémunération et les clauses restent lisibles."},
           {"entretien",
            "Compte rendu d'entretien",
            "rh",
            yes,
            {"entretien prealable", "entretien annuel", "entretien professionnel",
             "compte rendu d'entretien"},
            "Les participants et les dates sont masqués. Les échanges restent lisibles."},
           {"attestation_rh",
            "Attestation, certificat de travail",
            "rh",
            no,
            {"certificat de travail", "attestation employeur", "attestation france travail",
             "solde de tout compte"},
            "Le salarié, l'employeur et les identifiants sont masqués. Les périodes d'emploi "
            "restent lisibles."},
       }},
      {"sante",
       "Santé",
       {
           {"compte_rendu",
            "Compte rendu médical",
            "sante",
            yes,
            {"compte rendu", "patient", "antecedents", "examen clinique", "diagnostic",
             "hospitalisation", "consultation"},
            "Le patient, les soignants, les numéros (IPP, RPPS, sécurité sociale) et toutes les "
            "dates sont masqués. Les observations restent lisibles."},
           {"ordonnance_med",
            "Ordonnance",
            "sante",
            yes,
            {"ordonnance", "posologie", "comprimes", "renouvellement", "rpps"},
            "Le patient, le prescripteur et leurs numéros sont masqués. Les traitements restent "
            "lisibles."},
           {"certificat_med",
            "Certificat médical, arrêt de travail",
            "sante",
            yes,
            {"certificat medical", "arret de travail", "certifie avoir examine", "itt"},
            "Le patient, le médecin et les dates sont masqués."},
       }},
      {"finance",
       "Finance et comptabilité",
       {
           {"facture",
            "Facture, devis",
            "expert_comptable",
            no,
            {"facture", "devis", "total ttc", "total ht", "tva", "conditions de paiement"},
            "Le client, le fournisseur, leurs identifiants (SIRET, TVA, IBAN) et les numéros de "
            "facture sont masqués. Les montants restent lisibles."},
           {"releve",
            "Relevé bancaire",
            "banque",
            no,
            {"releve de compte", "solde crediteur", "solde debiteur", "operations", "iban", "bic"},
            "Le titulaire, l'IBAN et les contreparties nommées sont masqués. Les montants et dates "
            "d'opération restent lisibles."},
           {"bilan",
            "Bilan, liasse fiscale",
            "expert_comptable",
            no,
            {"bilan", "compte de resultat", "liasse fiscale", "exercice clos", "actif", "passif"},
            "La société, ses dirigeants et identifiants sont masqués. Les comptes restent "
            "lisibles."},
       }},
      {"assurance",
       "Assurance",
       {
           {"sinistre",
            "Déclaration de sinistre, expertise",
            "assurance",
            yes,
            {"declaration de sinistre", "sinistre", "expertise", "constat amiable", "assure",
             "numero de police"},
            "L'assuré, les tiers, les numéros de police et de sinistre, les plaques et les dates "
            "sont masqués. Les circonstances restent lisibles."},
           {"contrat_assurance",
            "Contrat, avenant",
            "assurance",
            no,
            {"conditions particulieres", "souscripteur", "garanties", "avenant", "prime"},
            "Le souscripteur, les bénéficiaires et les numéros de contrat sont masqués. Les "
            "garanties restent lisibles."},
       }},
      {"immobilier",
       "Immobilier",
       {
           {"compromis",
            "Compromis, promesse de vente",
            "immobilier",
            no,
            {"compromis de vente", "promesse de vente", "acquereur", "vendeur",
             "condition suspensive"},
            "Vendeurs, acquéreurs, adresse du bien et références cadastrales sont masqués. Le prix "
            "et les conditions restent lisibles."},
           {"etat_lieux",
            "État des lieux, quittance",
            "immobilier",
            no,
            {"etat des lieux", "quittance de loyer", "releve des compteurs"},
            "Le bailleur, le locataire et l'adresse sont masqués."},
       }},
      {"administratif",
       "Administratif et social",
       {
           {"dossier_social",
            "Dossier social, rapport",
            "social",
            yes,
            {"rapport social", "evaluation sociale", "beneficiaire", "caf", "allocataire",
             "accompagnement"},
            "La personne accompagnée, sa famille, les numéros (CAF, sécurité sociale) et les dates "
            "sont masqués."},
           {"courrier_admin",
            "Courrier administratif, attestation",
            "collectivite",
            no,
            {"administre", "arrete", "deliberation", "attestation", "mairie", "prefecture"},
            "L'administré, les agents nommés et les numéros de dossier sont masqués."},
       }},
      {"education",
       "Formation et éducation",
       {
           {"bulletin_scolaire",
            "Bulletin, appréciations",
            "enseignant",
            no,
            {"bulletin scolaire", "appreciation", "moyenne", "conseil de classe", "eleve"},
            "L'élève, sa famille et les identifiants (INE) sont masqués. Les notes et "
            "appréciations restent lisibles."},
           {"formation",
            "Convention, attestation de formation",
            "formateur",
            no,
            {"convention de formation", "convention de stage", "stagiaire",
             "attestation de formation", "organisme de formation"},
            "Le stagiaire, l'organisme et les numéros sont masqués. Le programme reste lisible."},
       }},
      {"technique",
       "Technique et projet",
       {
           {"cr_reunion",
            "Compte rendu de réunion",
            no_profile,
            no,
            {"compte rendu de reunion", "participants", "ordre du jour", "actions a mener",
             "prochaine reunion"},
            "Les participants et leurs coordonnées sont masqués. Les décisions restent lisibles."},
           {"technique",
            "Document technique, journaux",
            "informatique",
            no,
            {"adresse ip", "serveur", "log", "ticket", "utilisateur", "configuration"},
            "Les personnes, adresses IP et MAC, identifiants et e-mails sont masqués."},
       }},
      {"correspondance",
       "Correspondance",
       {
           {"courrier",
            "Courrier, e-mail",
            no_profile,
            no,
            {"madame, monsieur", "veuillez agreer", "cordialement", "objet :", "de :", "a :"},
            "L'expéditeur, le destinataire, leurs adresses et contacts sont masqués. Le contenu "
            "reste lisible."},
       }},
  };
  // Callers keep pointers to the domains and types inside this vector. They stay valid because the
  // table is const and lives until static objects are destroyed at exit; a table that could grow
  // would move its entries and leave those pointers dangling.
  return table;
}

}  // namespace

// The order is part of the contract. The scoring numbers the phrases by walking this span and cuts
// them up again by a second walk: "contrat" takes the first seven results, "statuts" the next six.
// It also breaks ties, as the first type with the best score wins. "ordonnance" is a phrase of
// both "decision" and "ordonnance_med"; alone in the head of a text it gives each 2 + 3 = 5, just
// enough, and "decision" is chosen because it comes first. With "posologie" also in the head,
// "ordonnance_med" reaches 10 and wins.
std::span<const DocDomain> domains() { return domain_table(); }

// Searches the types of each domain in table order and compares keys exactly, case included.
// Domain keys, labels and key phrases are not considered: "ordonnance" gives no entry, since the
// types using that phrase have the keys "decision" and "ordonnance_med". "technique" names both a
// domain and a type, and it is the type that is found. The linear scan is short, with 35 types in
// the table.
std::optional<DocTypeEntry> doctype_by_key(std::string_view key) {
  for (const DocDomain& domain : domain_table()) {
    for (const DocType& type : domain.types) {
      // The domain goes along with the type because a type holds no link back to it, and
      // describe_type needs the domain's key and label too.
      if (type.key == key) return DocTypeEntry{&domain, &type};
    }
  }
  return std::nullopt;
}

// Null stands for three cases that callers cannot tell apart here: no "doctype" option, a key that
// is not in the table, and "auto", which is no type's key. A caller that must treat "auto"
// differently has to read the option itself, as classify_counted does.
const DocType* doctype_option(const detect::TermsList& terms) {
  const std::optional<std::string> value = detect::option_value(terms, "doctype");
  if (!value) return nullptr;
  const std::optional<DocTypeEntry> entry = doctype_by_key(*value);
  // The optional ends with this function, but the type it points to belongs to the table, so the
  // returned pointer remains valid.
  return entry ? entry->type : nullptr;
}

// Works on the terms as given and does not classify anything. With "doctype" still set to "auto"
// the result is false even for a text that is a summons; once classification has replaced "auto"
// with "assignation", the same call gives true. To get the chosen type's setting, pass the
// effective terms that classify_counted or classified_terms returns, not the ones the user started
// with.
detect::TypeDefaults type_defaults(const detect::TermsList& terms) {
  const DocType* type = doctype_option(terms);
  // The null test comes first and guards the read of the column, so an absent or unknown type
  // gives false rather than an error.
  return {.dates_all = type != nullptr && type->dates_all};
}

}  // namespace zephane::doctypes

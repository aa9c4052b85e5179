#pragma once

// The wording of a failed step of the PDF writer, of PDF restoring and of the export
// verification: the step's French name, " : " and the cause.

#include <string>
#include <string_view>

namespace zephane::pdf {

// The step names, as the messages show them.
namespace step {
inline constexpr std::string_view page = "Page";
inline constexpr std::string_view text = "Texte";
inline constexpr std::string_view object = "Objet";
inline constexpr std::string_view image_writing = "Écriture image";
inline constexpr std::string_view object_removal = "Suppression objet";
inline constexpr std::string_view text_creation = "Création texte";
inline constexpr std::string_view rotation = "Rotation";
inline constexpr std::string_view position = "Position";
inline constexpr std::string_view text_insertion = "Insertion texte";
inline constexpr std::string_view rectangle = "Rectangle";
inline constexpr std::string_view label = "Libellé";
inline constexpr std::string_view label_removal = "Suppression libellé";
inline constexpr std::string_view regeneration = "Régénération";
inline constexpr std::string_view new_document = "Nouveau document";
inline constexpr std::string_view page_copy = "Copie des pages";
inline constexpr std::string_view saving = "Enregistrement";
}  // namespace step

// "{step} : {cause}", the cause being the engine's description of its failure or the
// writer's own (such as an object index out of range). Pure.
std::string engine_step_error(std::string_view step_name, std::string_view cause);

// "{step} : page {N} : {cause}" for a step on the page of index `page` (N counts from 1).
// Pure.
std::string engine_step_error(std::string_view step_name, std::size_t page, std::string_view cause);

}  // namespace zephane::pdf

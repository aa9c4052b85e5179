#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <new>
#include <string>
#include <string_view>

#include "base/file_descriptor.h"
#include "zephane/intake/intake.h"
#include "zephane/office/workbook_conversion.h"
#include "zephane/os_error.h"
#include "zephane/pdf/image_to_pdf.h"
#include "zephane/text/unicode.h"

namespace zephane::intake {

namespace {

constexpr std::string_view read_failure = "Lecture impossible : ";

// Only formats that open are named here, so the user is never sent to a refused one.
constexpr std::string_view supported_formats =
    "Formats pris en charge : PDF, Word (.docx), Excel (.xlsx, .xls, .ods), PowerPoint (.pptx), "
    "texte (.txt, .csv, .md), images (.png, .jpg, .tiff, .webp, .bmp).";
constexpr std::string_view save_as_docx = "Ce format doit d'abord être enregistré au format .docx.";
constexpr std::string_view heic_refused =
    "Les photos HEIC ne sont pas encore prises en charge. Dans Photos ou Aperçu, exportez-la en "
    "JPEG puis ouvrez le fichier JPEG.";

constexpr std::array<std::string_view, 7> picture_extensions{"png",  "jpg",  "jpeg", "tif",
                                                             "tiff", "webp", "bmp"};
constexpr std::array<std::string_view, 6> word_processor_extensions{"doc",  "rtf",    "odt",
                                                                    "rtfd", "wordml", "webarchive"};

struct Suggestion {
  std::string_view extension;
  std::string_view format;
};
constexpr std::array<Suggestion, 5> suggested_formats{{
    {"pages", ".docx (Word)"},
    {"ppt", ".pptx (PowerPoint)"},
    {"odp", ".pptx (PowerPoint)"},
    {"key", ".pptx (PowerPoint)"},
    {"numbers", ".xlsx (Excel)"},
}};

template <std::size_t N>
bool is_one_of(std::string_view extension, const std::array<std::string_view, N>& names) {
  for (const std::string_view name : names) {
    if (name == extension) return true;
  }
  return false;
}

// The message refusing an extension that is neither opened nor converted.
std::string refusal(const std::string& extension) {
  if (is_one_of(extension, word_processor_extensions)) return std::string(save_as_docx);
  for (const Suggestion& s : suggested_formats) {
    if (s.extension == extension) {
      return "Le format ." + extension +
             " n'est pas encore pris en charge. Enregistrez le document au format " +
             std::string(s.format) + " puis ouvrez-le.";
    }
  }
  if (extension == "heic" || extension == "heif") return std::string(heic_refused);
  return std::string(supported_formats);
}

// The cause in words a user reads, then the system's number.
std::string system_cause(int error) {
  const std::string number = " (os error " + std::to_string(error) + ")";
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "fichier introuvable" + number;
    case EACCES:
    case EPERM:
      return "accès refusé" + number;
    case EISDIR:
      return "c'est un dossier, pas un fichier" + number;
    default:
      return os_error_text(error);
  }
}

Result<std::string> read_descriptor(int fd, std::size_t size) {
  std::string bytes;
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return fail(std::string(read_failure) + system_cause(ENOMEM));
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::string(read_failure) + system_cause(errno));
    if (n == 0) break;  // the file shrank while it was read
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

std::string input_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.empty() || name == "..") return {};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (!text::is_valid_utf8(extension)) return {};
  return text::to_lower_full(extension);
}

Result<std::string> read_input_file(const std::filesystem::path& path) {
  // Non-blocking, so that opening a named pipe cannot hang; it is refused below.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return fail(std::string(read_failure) + system_cause(errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return fail(std::string(read_failure) + system_cause(errno));
  }
  if (S_ISDIR(status.st_mode)) return fail(std::string(read_failure) + system_cause(EISDIR));
  if (!S_ISREG(status.st_mode)) {
    return fail(std::string(read_failure) + "ce n'est pas un fichier ordinaire");
  }
  if (static_cast<std::uintmax_t>(status.st_size) > max_input_size) {
    return fail("Fichier trop volumineux : Zephane ouvre les fichiers jusqu'à 2 Go.");
  }
  return read_descriptor(file.get(), static_cast<std::size_t>(status.st_size));
}

Result<document::OpenedInput> open_input(pdf::PdfEngine& engine,
                                         const std::filesystem::path& path) {
  const std::string extension = input_extension(path);
  const bool workbook = extension == "xls" || extension == "ods";
  const bool picture = is_one_of(extension, picture_extensions);
  const std::optional<document::DocumentKind> kind = document_kind_from_extension(extension);
  if (extension != "pdf" && !kind && !workbook && !picture) return fail(refusal(extension));

  Result<std::string> bytes = read_input_file(path);
  if (!bytes) return fail(std::move(bytes).error());
  if (extension == "pdf")
    return document::OpenedInput{std::move(*bytes), "pdf", document::PdfInput{}, false};
  if (kind)
    return document::OpenedInput{std::move(*bytes), extension, document::OfficeInput{*kind}, false};
  if (picture) return pdf::image_to_pdf(engine, *bytes, extension);

  Result<office::ConvertedWorkbook> xlsx = office::convert_workbook_to_xlsx(*bytes);
  if (!xlsx) return fail(std::move(xlsx).error());
  return document::OpenedInput{std::move(xlsx->package), "xlsx",
                               document::OfficeInput{document::DocumentKind::excel}, true,
                               std::move(xlsx->warnings)};
}

}  // namespace zephane::intake

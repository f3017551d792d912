#include "tool/package_file.h"

#include "interface/temporary_package.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/file_stream.h"
#include "platform/filesystem.h"
#include "tool/progress_scale.h"

namespace vorpa::tool {
namespace {

using platform::CFile;
using Result = engine::CParallelDecompressor::Result;

bool CreateUnnamedPackage(CFile& package) {
  const std::u16string folder = platform::CreatePrivateTempFolder();
  if (folder.empty()) return false;
  const bool bCreated = package.CreateUnnamed(folder);
  platform::RemoveFolder(folder);  // empty: the file has no name in it
  return bCreated;
}

PackageFileResult DecodeInParallel(const std::u16string& archivePath, unsigned threads,
                                   CFile& package, const DecodeProgress& progress) {
  CFile archive;
  if (!archive.OpenForReading(archivePath, platform::ShareMode::kRead)) {
    return {PackageFileOutcome::kNotDecompressed, Result::kMagicError};
  }
  if (!CreateUnnamedPackage(package)) return {PackageFileOutcome::kNoTemporaryFile};
  engine::CParallelDecompressor::Options options;
  options.threads = threads;
  const std::uint64_t size = archive.GetLength();
  const CProgressScale scale(size);
  options.progress = [size, scale, &progress](std::uint64_t consumed) {
    NotifyListeners(WM_BZ_UNPACK_PROGRESS, scale.Total(), scale.Done(consumed));
    if (progress) progress(consumed, size);
  };
  platform::CFileSource source(archive);
  platform::CFileSink sink(package);
  const Result result = engine::CParallelDecompressor(options).Run(source, sink);
  if (result != Result::kOk) return {PackageFileOutcome::kNotDecompressed, result};
  package.Seek(0);
  return {};
}

PackageFileResult DecodeSequentially(const std::u16string& archivePath, CFile& package) {
  CTemporaryPackage temporary;
  if (!temporary.HasFolder()) return {PackageFileOutcome::kNoTemporaryFile};
  if (!temporary.Decompress(archivePath)) {
    if (!temporary.WasCreated()) return {PackageFileOutcome::kNoTemporaryFile};
    return {PackageFileOutcome::kNotDecompressed, Result::kDataError};
  }
  if (!temporary.OpenDetached(package)) return {PackageFileOutcome::kNoTemporaryFile};
  return {};
}

}  // namespace

PackageFileResult DecompressToPackageFile(const std::u16string& archive, unsigned threads,
                                          CFile& package, const DecodeProgress& progress) {
  // The engine at every thread count (it decodes with our own block
  // decoder); the library's decoder only beyond the engine's limits.
  const PackageFileResult parallel = DecodeInParallel(archive, threads, package, progress);
  if (parallel.detail != Result::kUnusual) return parallel;
  return DecodeSequentially(archive, package);
}

}  // namespace vorpa::tool

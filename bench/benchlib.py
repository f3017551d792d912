"""What the benchmark scripts share on the Python side: the real files they
take from this machine, and the medians of the timings bench/lib.sh records
(one line per run: round, step, who, wall, user, sys, peak RSS in KiB)."""
import os
import statistics
from dataclasses import dataclass

# Already compressed formats would only measure bzip2 on noise.
COMPRESSED = ('.gz', '.bz2', '.xz', '.zst', '.lz4', '.lzma', '.zip', '.jar', '.deb',
              '.png', '.jpg', '.jpeg', '.gif', '.ico', '.ttf', '.otf', '.woff', '.woff2')


def real_files(roots):
    """Paths of the regular files below the roots, each root walked in sorted
    order; links and compressed formats are left out."""
    for root in roots:
        for folder, subfolders, names in os.walk(root):
            subfolders.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                if name.endswith(COMPRESSED) or os.path.islink(path):
                    continue
                yield path


def interleave_by_bytes(sources, size_of):
    """(kind, item) from several named sources, always the next item of the
    source that has given the fewest bytes so far, until all are spent."""
    sources = dict(sources)
    given = {kind: 0 for kind in sources}
    while sources:
        kind = min(sources, key=given.get)
        item = next(sources[kind], None)
        if item is None:
            del sources[kind]
            continue
        given[kind] += size_of(item)
        yield kind, item


def assemble_real_input(target, out_path):
    """Writes `target` bytes of real files to `out_path`: half text, half
    binaries by bytes, files alternating, each root walked in sorted order
    (at most 8 MiB of each file). Returns a line that describes the input."""
    def files(roots):
        for path in real_files(roots):
            try:
                with open(path, 'rb') as f:
                    data = f.read(8 << 20)
            except OSError:
                continue
            if data:
                yield data

    sources = {'text': files(['/usr/include', '/usr/share']),
               'binary': files(['/usr/lib', '/usr/bin', '/usr/sbin'])}
    written = {kind: 0 for kind in sources}
    counts = {kind: 0 for kind in sources}
    total = 0
    with open(out_path, 'wb') as out:
        for kind, data in interleave_by_bytes(sources, len):
            data = data[:target - total]
            out.write(data)
            written[kind] += len(data)
            counts[kind] += 1
            total += len(data)
            if total >= target:
                break
    if total < target:
        raise SystemExit(f'only {total} bytes of files found')
    return (f"input: {total} bytes; text {written['text']} bytes from {counts['text']} files, "
            f"binaries {written['binary']} bytes from {counts['binary']} files")


@dataclass
class Run:
    wall: float
    cpu: float  # user + system
    rss_kib: int


def load_runs(path):
    """{(step, who): [Run per round, in round order]}"""
    runs = {}
    for line in open(path):
        _, step, who, wall, user, system, rss = line.split()
        runs.setdefault((step, who), []).append(
            Run(float(wall), float(user) + float(system), int(rss)))
    return runs


def median(runs, step, who, field):
    return statistics.median(getattr(run, field) for run in runs[(step, who)])


def median_ratio(runs, step, ours, theirs, field, their_step=None):
    """Median of the per-round ratios: the two runs of a round are neighbours
    in time, so a slow spell of the machine weighs on both."""
    pairs = zip(runs[(step, ours)], runs[(their_step or step, theirs)])
    return statistics.median(getattr(o, field) / getattr(t, field) for o, t in pairs)

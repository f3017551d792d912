"""What the benchmark scripts share on the Python side: the real files they
take from this machine, and the medians of the timings bench/lib.sh records
(one line per run: round, step, who, wall, user, sys, peak RSS in KiB)."""
import os
import statistics
import time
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


def real_contents(cap=8 << 20):
    """(kind, bytes) of real files, at most `cap` bytes of each: half text,
    half binaries by bytes, files alternating, each root walked in sorted
    order (binaries alone once the text is spent)."""
    def files(roots):
        for path in real_files(roots):
            try:
                with open(path, 'rb') as f:
                    data = f.read(cap)
            except OSError:
                continue
            if data:
                yield data

    sources = {'text': files(['/usr/include', '/usr/share']),
               'binary': files(['/usr/lib', '/usr/bin', '/usr/sbin'])}
    return interleave_by_bytes(sources, len)


def write_real_bytes(target, outputs):
    """Writes `target` bytes of real_contents() across the files `outputs`
    yields (each a (path, size) to fill). Returns a line that describes it."""
    written = {'text': 0, 'binary': 0}
    counts = {'text': 0, 'binary': 0}
    total = 0
    contents = real_contents()
    for path, size in outputs:
        with open(path, 'wb') as out:
            room = min(size, target - total)
            while room > 0:
                kind, data = next(contents, (None, None))
                if data is None:
                    raise SystemExit(f'only {total} bytes of files found')
                data = data[:room]
                out.write(data)
                written[kind] += len(data)
                counts[kind] += 1
                total += len(data)
                room -= len(data)
        if total >= target:
            break
    return (f"{total} bytes; text {written['text']} bytes from {counts['text']} files, "
            f"binaries {written['binary']} bytes from {counts['binary']} files")


def assemble_real_input(target, out_path):
    """Writes `target` bytes of real files to `out_path` (real_contents).
    Returns a line that describes the input."""
    return 'input: ' + write_real_bytes(target, [(out_path, target)])


def write_large_tree(target, tree, file_size=32 << 20, per_folder=8):
    """A tree of `target` bytes in files of `file_size` bytes, each a
    concatenation of real files (real_contents), `per_folder` to a folder.
    Returns a line that describes it."""
    def outputs():
        for i in range(-(-target // file_size)):
            folder = os.path.join(tree, f'part-{i // per_folder:02}')
            os.makedirs(folder, exist_ok=True)
            yield os.path.join(folder, f'large-{i:03}.bin'), file_size
    count = -(-target // file_size)
    return f'{count} files of up to {file_size >> 20} MiB, ' + write_real_bytes(target, outputs())


def watch_temp_space(temp_dir, out_path, comm='vorpa', interval=0.02):
    """Until SIGTERM, polls the file system of `temp_dir` and the files below
    it that processes named `comm` hold open (an unnamed temporary file has
    no other trace), then writes "first-used peak-used largest-size
    largest-allocated" in bytes to `out_path`. Makes `out_path`.ready
    once it has its first figure."""
    import signal
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    def used():
        fs = os.statvfs(temp_dir)
        return (fs.f_blocks - fs.f_bfree) * fs.f_frsize
    first = peak = used()
    largest = allocated = 0
    open(out_path + '.ready', 'w').close()
    while not stop:
        peak = max(peak, used())
        for pid in filter(str.isdigit, os.listdir('/proc')):
            try:
                with open(f'/proc/{pid}/comm') as f:
                    if f.read().strip() != comm:
                        continue
                for fd in os.listdir(f'/proc/{pid}/fd'):
                    link = f'/proc/{pid}/fd/{fd}'
                    if os.readlink(link).startswith(temp_dir):
                        info = os.stat(link)
                        largest = max(largest, info.st_size)
                        allocated = max(allocated, info.st_blocks * 512)
            except OSError:
                continue
        time.sleep(interval)
    with open(out_path, 'w') as out:
        print(first, peak, largest, allocated, file=out)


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

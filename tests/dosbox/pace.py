"""Time as DOSBox had it: waits that stretch when the machine starves DOSBox.

DOSBox runs in real time, and on a loaded machine it gets the processor only
part of the time: it draws late and takes keys late.  A wait here counts, in
each stretch between two looks at the clock, the wall-clock time less the
longest time DOSBox (or its X server, or this test) spent ready to run but
kept waiting for a processor, and no more than the share of the processor
that DOSBox or its X server got of the time it wanted it, as Linux records them per
thread in /proc/PID/task/TID/schedstat (run time and wait, in nanoseconds).
On an idle machine that is the wall clock; with DOSBox getting half a core,
a 10 s wait lasts 20 s.  Without schedstat it is the wall clock.

The processes watched are those watch() was given (the `timeout` wrappers of
DOSBox and Xvfb) with all their descendants, and this process.

    end = Deadline(15)
    while not done():
        if end.passed(): fail(...)
        time.sleep(0.1)
"""
import os
import threading
import time

_watched = set()
_lock = threading.Lock()


def watch(pid):
    """Counts the starving of pid and its descendants in every wait."""
    with _lock:
        _watched.add(pid)


def unwatch(pid):
    with _lock:
        _watched.discard(pid)


def _children(pid):
    kids = []
    try:
        for tid in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, tid)) as f:
                kids += [int(k) for k in f.read().split()]
    except (OSError, ValueError):
        pass
    return kids


def _tasks():
    """Thread ids of the watched processes, their descendants and this process."""
    with _lock:
        todo = list(_watched)
    pids, seen = [os.getpid()], set()
    while todo:
        pid = todo.pop()
        if pid in seen:
            continue
        seen.add(pid)
        pids.append(pid)
        todo += _children(pid)
    tasks = []
    for pid in pids:
        try:
            tasks += ["%d/task/%s" % (pid, tid) for tid in os.listdir("/proc/%d/task" % pid)]
        except OSError:
            pass
    return tasks


def _schedstats():
    """{task: (seconds it has run, seconds it has waited for a processor)}."""
    stats = {}
    for task in _tasks():
        try:
            with open("/proc/%s/schedstat" % task) as f:
                fields = f.read().split()
            stats[task] = (int(fields[0]) / 1e9, int(fields[1]) / 1e9)
        except (OSError, ValueError, IndexError):
            pass
    return stats


def _run_delays():
    """{task: seconds it has waited for a processor so far}."""
    return {task: delay for task, (_, delay) in _schedstats().items()}


# A thread counts as wanting the processor over a stretch when it ran or
# waited to run for at least this part of it; one that mostly slept tells
# nothing of the machine by its few short waits.
WANTING = 0.25


def progress(wall, grown, own=()):
    """The time DOSBox had in `wall` seconds in which the watched threads
    ran and waited [(run, delay)] as `grown` says, and this test's own
    threads as `own` says: the wall time less the longest wait of any
    thread, and no more than the share of the processor that a watched
    thread wanting it got.  DOSBox (cycles=max) lowers its emulated speed
    when it gets less of the processor, and then sleeps part of the time it
    is behind instead of waiting: its waits alone would count that time as
    its own.  (The test's own share does not slow DOSBox down.)"""
    if wall <= 0:
        return 0.0
    share = 1.0
    for run, delay in grown:
        if run + delay >= WANTING * wall and run + delay > 0:
            share = min(share, run / (run + delay))
    longest = max([delay for _, delay in list(grown) + list(own)] + [0.0])
    return max(0.0, min(wall - longest, wall * share))


class Deadline:
    """Ends after `seconds` of the time DOSBox had (progress()), counted
    stretch by stretch from one look at the clock to the next, so that
    threads starved one after the other (DOSBox, then its X server) all
    count; a thread that appears later counts from its own start."""

    def __init__(self, seconds):
        self.seconds = seconds
        self.start = time.time()
        self.last, self.stats = self.start, _schedstats()
        self.had = 0.0

    def elapsed(self):
        """Seconds of unstarved time since the start."""
        now, stats = time.time(), _schedstats()
        grown, own, me = [], [], "%d/" % os.getpid()
        for t, (run, delay) in stats.items():
            was = self.stats.get(t, (0.0, 0.0))
            (own if t.startswith(me) else grown).append((run - was[0], delay - was[1]))
        self.had += progress(now - self.last, grown, own)
        self.last, self.stats = now, stats
        return self.had

    def passed(self):
        return self.elapsed() >= self.seconds

    def describe(self):
        """For a failure message: the limit, and the wall time when it differed."""
        wall = time.time() - self.start
        if wall - self.seconds < 0.5:
            return "%g s" % self.seconds
        return "%g s (%.0f s of wall time, the machine starving DOSBox)" % (self.seconds, wall)


def sleep(seconds, step=0.02):
    """Waits seconds of the time DOSBox had: for something DOSBox does in a
    time of its own that no screen or file shows."""
    end = Deadline(seconds)
    while not end.passed():
        time.sleep(step)

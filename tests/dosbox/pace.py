"""Time as DOSBox had it: waits that stretch when the machine starves DOSBox.

DOSBox runs in real time, and on a loaded machine it gets the processor only
part of the time: it draws late and takes keys late.  A wait here counts
wall-clock time less the time DOSBox (or its X server, or this test) spent
ready to run but kept waiting for a processor, as Linux records it per
thread in /proc/PID/task/TID/schedstat (its second field, in nanoseconds).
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


def _run_delays():
    """{task: seconds it has waited for a processor so far}."""
    delays = {}
    for task in _tasks():
        try:
            with open("/proc/%s/schedstat" % task) as f:
                delays[task] = int(f.read().split()[1]) / 1e9
        except (OSError, ValueError, IndexError):
            pass
    return delays


class Deadline:
    """Ends after `seconds` of the time DOSBox had: wall time less the
    longest wait for a processor of any watched thread since the start (a
    thread that appears later counts from its own start)."""

    def __init__(self, seconds):
        self.seconds = seconds
        self.start = time.time()
        self.delays = _run_delays()
        self.starved = 0.0

    def elapsed(self):
        """Seconds of unstarved time since the start."""
        now = _run_delays()
        grown = [d - self.delays.get(t, 0.0) for t, d in now.items()]
        # A thread that has ended keeps its part: the starving only grows.
        self.starved = max([self.starved] + grown)
        return max(0.0, time.time() - self.start - self.starved)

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

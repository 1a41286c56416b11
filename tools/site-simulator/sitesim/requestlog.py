"""The log of site requests that tests read: address, headers, status, bytes sent, faults applied."""

import json
import threading
import time


class RequestLog:
    def __init__(self, path=None):
        self._lock = threading.Condition()
        self._entries = []
        self._next = 1
        self._open = 0
        self._file = open(path, "a", encoding="utf-8") if path else None

    def begin(self, method, url, host, target, headers, client):
        entry = {
            "seq": 0, "time": round(time.time(), 3), "client": client, "method": method, "url": url,
            "host": host, "target": target, "headers": headers,
            "range": headers.get("range", ""), "user_agent": headers.get("user-agent", ""),
            "kind": "", "item": "", "fmt": "", "status": 0, "content_length": None, "bytes_sent": 0,
            "faults": [], "completed": False, "done": False,
        }
        with self._lock:
            entry["seq"] = self._next
            self._next += 1
            self._entries.append(entry)
            self._open += 1
        return entry

    def add_bytes(self, entry, count):
        with self._lock:
            entry["bytes_sent"] += count

    def end(self, entry):
        with self._lock:
            if entry["done"]:
                return
            entry["done"] = True
            self._open -= 1
            self._lock.notify_all()
            if self._file:
                self._file.write(json.dumps(entry, ensure_ascii=False) + "\n")
                self._file.flush()

    def entries(self, wait=2.0):
        """A copy of the log; first waits up to `wait` seconds for answers still being sent."""
        deadline = time.monotonic() + wait
        with self._lock:
            while any(not e["done"] for e in self._entries):
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                self._lock.wait(left)
            return [json.loads(json.dumps(e)) for e in self._entries]

    def clear(self):
        with self._lock:
            count = len(self._entries)
            # Answers still being sent finish unseen: a stalled request of one test must not leak into the next.
            self._entries = []
            return count

"""A small driver for headless Chromium over the DevTools protocol."""
import base64
import json
import os
import re
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

# key name: (DOM key, DOM code, key code, text typed)
KEYS = {
    'Enter': ('Enter', 'Enter', 13, '\r'),
    'Escape': ('Escape', 'Escape', 27, ''),
    'Up': ('ArrowUp', 'ArrowUp', 38, ''),
    'Down': ('ArrowDown', 'ArrowDown', 40, ''),
    'Left': ('ArrowLeft', 'ArrowLeft', 37, ''),
    'Right': ('ArrowRight', 'ArrowRight', 39, ''),
    'Space': (' ', 'Space', 32, ' '),
    'Backspace': ('Backspace', 'Backspace', 8, ''),
    'F1': ('F1', 'F1', 112, ''),
    'F5': ('F5', 'F5', 116, ''),
}
for _c in 'abcdefghijklmnopqrstuvwxyz':
    KEYS[_c] = (_c, 'Key' + _c.upper(), ord(_c.upper()), _c)
for _d in '0123456789':
    KEYS[_d] = (_d, 'Digit' + _d, ord(_d), _d)


class Browser:
    def __init__(self, chromium='chromium', width=1000, height=760):
        self.profile = tempfile.mkdtemp(prefix='brek-chromium-')
        args = [chromium, '--headless', '--disable-gpu', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--disable-dev-shm-usage', '--user-data-dir=' + self.profile,
                '--remote-debugging-port=0', '--window-size=%d,%d' % (width, height),
                'about:blank']
        if os.geteuid() == 0:
            args.insert(1, '--no-sandbox')  # Chromium's sandbox refuses to run as root
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     text=True)
        port = None
        deadline = time.time() + 60
        for line in self.proc.stderr:
            m = re.search(r'DevTools listening on ws://[^:]+:(\d+)/', line)
            if m:
                port = int(m.group(1))
                break
            if time.time() > deadline:
                break
        if not port:
            self.close()
            raise RuntimeError('Chromium did not start its DevTools server')
        # Chromium keeps writing there; the pipe must not fill up.
        threading.Thread(target=lambda: [None for _ in self.proc.stderr], daemon=True).start()
        pages = json.load(urllib.request.urlopen('http://127.0.0.1:%d/json/list' % port))
        page = next(p for p in pages if p['type'] == 'page')
        self.ws = websocket.create_connection(page['webSocketDebuggerUrl'], timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.call('Page.enable')
        self.call('Runtime.enable')

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        subprocess.run(['rm', '-rf', self.profile])

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({'id': my_id, 'method': method, 'params': params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get('id') == my_id:
                if 'error' in msg:
                    raise RuntimeError('%s: %s' % (method, msg['error']))
                return msg.get('result', {})
            if msg.get('method') == 'Runtime.consoleAPICalled':
                self.console.append(' '.join(str(a.get('value', a.get('description', '')))
                                             for a in msg['params']['args']))
            elif msg.get('method') == 'Runtime.exceptionThrown':
                details = msg['params']['exceptionDetails']
                thrown = details.get('exception', {})
                self.console.append('exception: %s' % thrown.get(
                    'description', thrown.get('value', details.get('text', ''))))

    def eval(self, expression):
        r = self.call('Runtime.evaluate', expression=expression, returnByValue=True,
                      awaitPromise=True)
        if 'exceptionDetails' in r:
            raise RuntimeError('page: ' + json.dumps(r['exceptionDetails'])[:500])
        return r['result'].get('value')

    def navigate(self, url):
        self.call('Page.navigate', url=url)

    def key(self, name, down=True):
        key, code, keycode, text = KEYS[name]
        params = dict(type=('keyDown' if text else 'rawKeyDown') if down else 'keyUp',
                      key=key, code=code, windowsVirtualKeyCode=keycode,
                      nativeVirtualKeyCode=keycode)
        if down and text:
            params['text'] = text
        self.call('Input.dispatchKeyEvent', **params)

    def press(self, name, hold=0.15):
        self.key(name, True)
        time.sleep(hold)
        self.key(name, False)

    def mouse_move(self, x, y):
        """Moves the pointer to pixel (x, y) of the game's canvas."""
        left, top, scale = self.eval('''(() => {
            const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
            return [r.left, r.top, r.width / c.width];
        })()''')
        self.call('Input.dispatchMouseEvent', type='mouseMoved', x=left + (x + 0.5) * scale,
                  y=top + (y + 0.5) * scale)

    def screenshot(self, path):
        data = self.call('Page.captureScreenshot', format='png')['data']
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))

    def canvas(self):
        """The game's canvas as (width, height, RGBA bytes)."""
        w, h, b64 = self.eval('''(() => {
            const c = document.getElementById('canvas');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 0x8000)
                s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
            return [c.width, c.height, btoa(s)];
        })()''')
        return w, h, base64.b64decode(b64)

// The window around the Digital Output page: its eight tabs as a tab list, the Start page with
// the update check, the four catalogue trees, the two comparison grids and the sensor list,
// all built from the window's own data that the page carries (WindowPages); and, when the page
// is served, the web app's manifest and its service worker for use offline.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const carried = (id) => JSON.parse($(id).textContent);
  const windowData = carried("WindowPages");
  const pictures = carried("Pictures");

  // The panels in tab order, named as the window names its pages. A page added later (an
  // instrument index, say) is one more entry here and one more caption.
  const PanelIds = [
    "TabSheet1", "Tabsheet_AI", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5", "TabSheet6",
    "TabSheet7"
  ];
  const DigitalOutput = PanelIds.indexOf("TabSheet3"); // already in the page

  function element(tag, attributes, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
      if (name === "text")
        made.textContent = value;
      else
        made.setAttribute(name, value);
    }
    made.append(...children);
    return made;
  }
  // A text of the window's own, marked so that a test can hold the page to the window.
  const windowText = (tag, text, attributes) =>
      element(tag, Object.assign({"data-window-text": "", text}, attributes));
  const picture = (name) => element("img", {class: "picture", src: pictures[name], alt: ""});
  const pictureBox = (...names) => element("div", {class: "picture-box"}, ...names.map(picture));

  const contents = (...children) => children; // what a page's panel holds

  // --- Start: what the program is, and the update check ------------------------------------
  function startPage(start) {
    // A blank box until the first check, as in the window; then the frame, which loads the
    // address again at each press.
    const view = element("div", {id: "WebBrowser1", class: "update-frame"});
    let frame = null;
    const check = windowText("button", start.checkVersion, {type: "button", id: "Button3"});
    check.addEventListener("click", () => {
      if (frame) {
        frame.src = start.updateAddress;
        return;
      }
      frame = element("iframe", {
        class: "update-frame",
        title: "Update page",
        // The maker's page runs in an origin of its own: no access to this page, no
        // navigating it, no pop-ups, no downloads, no forms.
        sandbox: "allow-scripts",
        referrerpolicy: "no-referrer",
        src: start.updateAddress, // loaded once the frame is in the page
      });
      view.replaceWith(frame);
      frame.id = "WebBrowser1";
    });
    const link = element("a", {
      id: "UpdateLink",
      href: start.updateAddress,
      target: "_blank",
      rel: "noopener noreferrer",
      text: "Open the update page in a new tab",
    });
    return contents(windowText("h1", start.title, {id: "StartTitle"}),
                    windowText("p", start.versionLine, {class: "version-line"}),
                    element("div", {class: "start-body"},
                            element("div", {}, windowText("p", start.distributionNote),
                                    windowText("p", start.notice)),
                            pictureBox("isolator-module.svg")),
                    element("fieldset", {id: "GroupBox1", class: "update"},
                            windowText("legend", start.updateGroup),
                            element("div", {class: "update-view"}, view, link), check,
                            windowText("p", start.updateText)));
  }

  // --- The catalogue trees -----------------------------------------------------------------
  // An ARIA tree, all collapsed: Up and Down move through the nodes shown, Right opens a node
  // or goes to its first child, Left closes it or goes to its parent, Home and End go to the
  // first and last; the expand buttons and a double click open and close.
  function tree(id, lines, labelledBy) {
    const root = element("ul", {role: "tree", id, class: "tree", "aria-labelledby": labelledBy});
    const groups = [root];
    lines.forEach(([depth, text], i) => {
      const item = element("li", {role: "treeitem", "aria-selected": "false", tabindex: "-1"},
                           element("span", {class: "node"},
                                   element("span", {class: "expander", "aria-hidden": "true"}),
                                   element("span", {class: "node-text", text})));
      groups[depth].append(item);
      if (i + 1 < lines.length && lines[i + 1][0] > depth) {
        item.setAttribute("aria-expanded", "false");
        const group = element("ul", {role: "group"});
        group.hidden = true;
        item.append(group);
        groups[depth + 1] = group;
      }
    });
    const first = root.querySelector("[role=\"treeitem\"]");
    if (first) first.tabIndex = 0;

    const items = () =>
        Array.from(root.querySelectorAll("[role=\"treeitem\"]"))
            .filter((item) => !item.parentElement.closest("[role=\"group\"][hidden]"));
    const childGroup = (item) => item.querySelector(":scope > [role=\"group\"]");
    const parentItem = (item) => item.parentElement.closest("[role=\"treeitem\"]");
    function setOpen(item, open) {
      const group = childGroup(item);
      if (!group) return;
      item.setAttribute("aria-expanded", String(open));
      group.hidden = !open;
    }
    function select(item) {
      if (!item) return;
      for (const other of root.querySelectorAll(
               "[role=\"treeitem\"][tabindex=\"0\"], [aria-selected=\"true\"]")) {
        other.tabIndex = -1;
        other.setAttribute("aria-selected", "false");
      }
      item.tabIndex = 0;
      item.setAttribute("aria-selected", "true");
      item.focus();
    }

    root.addEventListener("keydown", (event) => {
      const item = event.target.closest("[role=\"treeitem\"]");
      if (!item || event.altKey || event.ctrlKey || event.metaKey) return;
      const shown = items();
      const at = shown.indexOf(item);
      const open = item.getAttribute("aria-expanded");
      switch (event.key) {
      case "ArrowDown":
        select(shown[at + 1]);
        break;
      case "ArrowUp":
        select(shown[at - 1]);
        break;
      case "Home":
        select(shown[0]);
        break;
      case "End":
        select(shown[shown.length - 1]);
        break;
      case "ArrowRight":
        if (open === "false")
          setOpen(item, true);
        else if (open === "true")
          select(childGroup(item).firstElementChild);
        break;
      case "ArrowLeft":
        if (open === "true")
          setOpen(item, false);
        else
          select(parentItem(item));
        break;
      default:
        return;
      }
      event.preventDefault();
    });
    root.addEventListener("click", (event) => {
      const item = event.target.closest("[role=\"treeitem\"]");
      if (!item) return;
      if (event.target.classList.contains("expander")) {
        setOpen(item, item.getAttribute("aria-expanded") === "false");
        item.focus();
      } else {
        select(item);
      }
    });
    root.addEventListener("dblclick", (event) => {
      const item = event.target.closest("[role=\"treeitem\"]");
      if (item && !event.target.classList.contains("expander"))
        setOpen(item, item.getAttribute("aria-expanded") === "false");
    });
    root.addEventListener("mousedown", (event) => {
      if (event.detail > 1) event.preventDefault(); // a double click opens, it selects no text
    });
    return root;
  }

  function treePage(index, page, treeId, pictureNames) {
    const captionId = PanelIds[index] + "Caption";
    return contents(windowText("h1", page.caption, {id: captionId}),
                    element("div", {class: "tree-page"},
                            pictureNames.length ? pictureBox(...pictureNames) : "",
                            tree(treeId, page.tree, captionId)),
                    page.footnote ? windowText("p", page.footnote, {class: "footnote"}) : "");
  }

  // --- The comparison grids and the sensor list --------------------------------------------
  // Every row the window's grid has, the empty last one too; the header row first.
  function grid(id, rows, labelledBy) {
    const [header, ...body] = rows;
    // Where a phone is too narrow for it, the table scrolls sideways, by keyboard too.
    return element(
        "div", {class: "scroll", tabindex: "0", role: "region", "aria-labelledby": labelledBy},
        element(
            "table", {id, class: "grid", "aria-labelledby": labelledBy},
            element(
                "thead", {},
                element("tr", {}, ...header.map((text) => element("th", {scope: "col", text})))),
            element("tbody", {},
                    ...body.map((cells) => element(
                                    "tr", {}, ...cells.map((text) => element("td", {text})))))));
  }

  function tripAmplifiersPage(index, page) {
    const captionId = PanelIds[index] + "Caption";
    return contents(windowText("h1", page.caption, {id: captionId}),
                    pictureBox("frequency-input.svg", "trip-amplifier.svg"),
                    grid("StringGrid3", page.grid, captionId),
                    ...page.footnotes.map((note) => windowText("p", note, {class: "footnote"})));
  }

  function temperaturePage(index, page) {
    const captionId = PanelIds[index] + "Caption";
    const sensors = element("select", {id: "Sensors"},
                            ...page.sensors.map((text) => element("option", {text})));
    return contents(
        windowText("h1", page.caption, {id: captionId}), pictureBox("thermocouple.svg"),
        grid("StringGrid4", page.grid, captionId),
        windowText("h2", page.notesHeading, {class: "notes-heading"}),
        windowText("p", page.thermocoupleNote, {class: "small-note"}),
        element("p", {class: "small-note sensor-note"}, windowText("label", page.sensorFamilyNote, { for: "Sensors"
                }), sensors), windowText("p", page.programmingNote, {class: "footnote"}));
  }

  // --- The tabs ----------------------------------------------------------------------------
  // A tab list as the window's: the arrow keys (and Home, End) move along the tabs and the
  // page follows; the Start page is in front at first.
  function tabs(panels, build) {
    const list =
        element("div", {role: "tablist", id: "PageControl1", "aria-label": windowData.program});
    const buttons = windowData.tabs.map((caption, i) => element("button", {
                                          type: "button",
                                          role: "tab",
                                          id: "Tab" + i,
                                          "aria-controls": PanelIds[i],
                                          "aria-selected": "false",
                                          tabindex: "-1",
                                          text: caption,
                                        }));
    list.append(...buttons);
    panels.forEach((section, i) => {
      section.setAttribute("role", "tabpanel");
      section.setAttribute("aria-labelledby", "Tab" + i);
      section.tabIndex = 0;
    });
    function show(index, focus) {
      build(index);
      buttons.forEach((button, i) => {
        const on = i === index;
        button.setAttribute("aria-selected", String(on));
        button.tabIndex = on ? 0 : -1;
        panels[i].hidden = !on;
      });
      if (focus) buttons[index].focus();
      document.title = windowData.tabs[index] + " \u2013 " + windowData.program;
    }
    list.addEventListener("click", (event) => {
      const at = buttons.indexOf(event.target.closest("[role=\"tab\"]"));
      if (at >= 0) show(at, true);
    });
    list.addEventListener("keydown", (event) => {
      const at = buttons.indexOf(event.target.closest("[role=\"tab\"]"));
      const last = buttons.length - 1;
      const to = {
        ArrowRight: at === last ? 0 : at + 1,
        ArrowLeft: at === 0 ? last : at - 1,
        Home: 0,
        End: last
      }[event.key];
      if (at < 0 || to === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
      event.preventDefault();
      show(to, true);
    });
    show(0, false);
    return list;
  }

  // --- Installable and offline, when served ------------------------------------------------
  // Opened from disk the page is as it is: no manifest, no worker (neither works there).
  function webApp(line) {
    if (location.protocol === "file:" || !("serviceWorker" in navigator)) return;
    document.head.append(element("link", {rel: "manifest", href: "manifest.webmanifest"}),
                         element("link", {rel: "icon", href: "icon.svg", type: "image/svg+xml"}));
    // The worker says which build it holds: once it holds a newer one than this page, a
    // reload shows that one.
    const workers = navigator.serviceWorker;
    workers.addEventListener("message", (event) => {
      if (event.data && event.data.build && event.data.build !== windowData.build)
        line.textContent =
            "A new version of this page has been installed: reload the page to use it.";
    });
    const ask = () => {
      if (workers.controller) workers.controller.postMessage("build?");
    };
    workers.addEventListener("controllerchange", ask);
    if (workers.startMessages) workers.startMessages(); // messages that came before this script
    ask();
    workers.register("service-worker.js")
        .then(
            // Each visit asks whether a new version is served; offline, the stored one goes on.
            (registration) => {
              if (workers.controller) registration.update().catch(() => {});
            },
            (error) => {
              line.textContent = "This page cannot be kept for use offline: " + error.message;
            });
  }

  // Each page is built when it is first shown, as the window builds its pages, or else while
  // the browser is idle once the page has loaded (below): the start pays for Start alone.
  const digitalOutput = $(PanelIds[DigitalOutput]);
  const [analogInOut, digitalInput, signalConditioners, powerSupply] = windowData.trees;
  const builders = [
    () => startPage(windowData.start),
    () => treePage(1, analogInOut, "TreeView1", ["two-wire-transmitter.svg", "analog-output.svg"]),
    () => treePage(2, digitalInput, "TreeView2", ["switch-contact.svg"]),
    null, // Digital Output: in the page already
    () => treePage(4, signalConditioners, "TreeView3", ["signal-converter.svg"]),
    () => temperaturePage(5, windowData.temperature),
    () => tripAmplifiersPage(6, windowData.tripAmplifiers),
    () => treePage(7, powerSupply, "TreeView4", []),
  ];
  const panels =
      PanelIds.map((id, i) => (i === DigitalOutput ? digitalOutput : element("section", {id})));
  function build(index) {
    const builder = builders[index];
    if (!builder) return;
    builders[index] = null;
    panels[index].append(...builder());
  }
  const line = element("p", {id: "AppStatus", class: "app-status", role: "status"});
  digitalOutput.before(line, tabs(panels, build), ...panels.slice(0, DigitalOutput));
  digitalOutput.after(...panels.slice(DigitalOutput + 1));
  // After the page has loaded, so as to take nothing from its start: the worker, and the other
  // pages, built one at a time while the browser has nothing else to do, so that a tab shows
  // its page at once.
  const whenIdle = window.requestIdleCallback || ((step) => setTimeout(step, 50));
  function buildNextWhenIdle() {
    const next = builders.findIndex(Boolean);
    if (next < 0) return;
    build(next);
    whenIdle(buildNextWhenIdle);
  }
  addEventListener("load", () => {
    webApp(line);
    whenIdle(buildNextWhenIdle);
  }, {once: true});
})();

// The page's panels beyond the run itself (the timeline, the world kept
// across a reload, recording and replicates), wired to the page at once, each
// told of every message of the worker.
import { wireKeptWorld } from './kept_world.js';
import { wireRecording } from './recording.js';
import { wireReplicates } from './replicates.js';
import { wireTimeline } from './timeline.js';

export function wirePanels(page) {
  const timeline = wireTimeline(page);
  const listeners = [timeline, wireKeptWorld(page), wireRecording(page), wireReplicates(page)];
  return {
    onMessage: (data) => listeners.forEach((panel) => panel.onMessage(data)),
    mayGoOn: () => timeline.mayGoOn(),
  };
}

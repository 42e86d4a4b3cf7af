// A worker running as fast as it goes runs in slices, each posted to itself
// through a message channel rather than a timer, so that the page's messages
// are read between slices and no slice waits out a timer's least delay.

// A function that asks for one more slice of run(), however often it is
// called before that slice starts; pending() tells whether one is asked for.
export function sliceSchedule(run) {
  const channel = new MessageChannel();
  let scheduled = false;
  channel.port1.onmessage = () => {
    scheduled = false;
    run();
  };
  const schedule = () => {
    if (!scheduled) {
      scheduled = true;
      channel.port2.postMessage(null);
    }
  };
  schedule.pending = () => scheduled;
  return schedule;
}

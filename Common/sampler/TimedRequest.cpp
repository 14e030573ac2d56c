/*
 * Keeps requests in an intrusive list ordered by due time; inserting one that is already scheduled
 * moves it to its new place.
 */
#include "sampler/TimedRequest.h"

void TimedRequestList::insert(TimedRequest* request)
{
    if (request->scheduled)
        remove(request);
    TimedRequest** link = &head_;
    // The signed difference survives the clock's wrap: against a new dueTime of 5, an entry at
    // 0xFFFFFFFB gives -10 and stays in front.
    while (*link && int32_t((*link)->dueTime - request->dueTime) <= 0)
        link = &(*link)->next;
    request->next = *link;
    *link = request;
    request->scheduled = true;
}

void TimedRequestList::remove(TimedRequest* request)
{
    for (TimedRequest** link = &head_; *link; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            request->scheduled = false;
            return;
        }
    }
}

TimedRequest* TimedRequestList::popFront()
{
    TimedRequest* request = head_;
    if (request) {
        head_ = request->next;
        request->next = nullptr;
        request->scheduled = false;
    }
    return request;
}

void TimedRequestList::clear()
{
    while (popFront()) {
    }
}
